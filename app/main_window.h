// ROviderevidIri: the main window's logic. It owns the connected port, its
// copy of the controller's settings, the port map, the update-file catalogue
// and the upload queue, and handles every message through one table.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/controls.h"
#include "app/window_texts.h"
#include "device/connect.h"
#include "device/frames.h"
#include "platform/dialog_host.h"
#include "platform/graphics.h"
#include "platform/history_store.h"
#include "platform/kept_choices_store.h"
#include "platform/port_id.h"
#include "platform/port_list.h"
#include "platform/url_opener.h"
#include "settings/selection.h"
#include "update/catalogue_entry.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/update_course.h"
#include "update/update_file.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"
#include "update/upload_history.h"

namespace lumo {

// What the window needs of the world.
struct WindowServices {
    DeviceContext device;
    PortList& ports;
    DialogHost& host;
    UpdateFileFinder& update_files;
    PortNaming naming;  // chosen by the host: COM numbers or device names
    Graphics& graphics;
    UrlOpener& opener;
    // Where each Load's upload is recorded; null where no history is kept.
    HistoryStore* history = nullptr;
    std::string tool = {};  // the program and its version, as the history names them
    std::string tool_version = {};
    // Where a Load keeps the customer's choices until they are back in the
    // controller; null where they are kept for the Load alone.
    KeptChoicesStore* kept_choices = nullptr;
};

class ROviderevidIri final : public DialogWindow, private UploadObserver {
public:
    explicit ROviderevidIri(const WindowServices& services);
    ~ROviderevidIri() override;
    ROviderevidIri(const ROviderevidIri&) = delete;
    ROviderevidIri& operator=(const ROviderevidIri&) = delete;

    void attach(DialogSurface& surface) override;
    bool OnInitDialog() override;
    MessageResult dispatch(const Message& message) override;

private:
    // The tests' one way to what no control shows.
    friend class WindowPeer;

    // Members, in declaration order.
    std::unique_ptr<SerialPort> m_data_port;
    bool m_speed_in_mph = true;
    bool m_files_available = false;
    int m_line_counter = 0;
    TimerId m_upload_timer = 0;
    SettingsFrame m_settings_frame{};
    CComboBox m_port_list;
    CComboBox m_update_list;
    CProgressCtrl m_progress;
    std::map<std::string, std::string> m_ports;  // port name to the device's name for it
    // The port names the port list's items show, by the items' data
    // ("ttyUSB0 (FT232R USB UART)" shows ttyUSB0); "None" has no port.
    std::vector<std::string> m_port_items;
    // Whether an upload writes the update file's settings block instead of
    // keeping the customer's choices: the system menu's choice, off at start.
    bool m_use_file_settings = false;
    // The catalogue: what the list shows of each accepted file, not its text.
    std::vector<CatalogueEntry> m_update_files;
    std::vector<FoundFile> m_update_sources;  // where each of m_update_files was read
    bool m_port_refresh_pending = false;
    TimerId m_refresh_timer = 0;
    int m_icon = 0;
    // Id of the timer that ends the close refusal's notice, 0 while none runs.
    TimerId m_notice_timer = 0;

    using Handler = MessageResult (ROviderevidIri::*)(const Message&);
    struct MessageMapEntry {
        MessageKind kind;
        int first_control;
        int last_control;
        int code;
        Handler handler;
    };
    static const MessageMapEntry kMessageMap[];
    MessageResult runHandler(Handler handler, const Message& message);

    // The controls a connection enables, and those it disables.
    void enableControls(bool connected);
    // The key fob, remote and speed controls.
    void enableSettingsControls(bool enabled);

    // Window (start, painting, closing).
    MessageResult OnSysCommand(const Message& message);
    MessageResult OnPaint(const Message& message);
    MessageResult OnQueryDragIcon(const Message& message);
    MessageResult OnCloseButton(const Message& message);
    MessageResult OnAbout(const Message& message);
    MessageResult OnTimer(const Message& message);
    MessageResult OnClose(const Message& message);
    MessageResult OnEnterKey(const Message& message);
    MessageResult OnDestroy(const Message& message);
    void openAboutBox();
    // A close or a Disconnect while an upload runs: refused, and said where
    // the progress bar stands.
    void refuseWhileUploading();
    void showCloseRefusal();
    void endCloseRefusal();

    // Port list and connection.
    MessageResult OnConnect(const Message& message);
    MessageResult OnDeviceChange(const Message& message);
    MessageResult OnSelchangePort(const Message& message);
    void refreshPortList();
    void onRefreshTimer();
    // The name of the port an item of the port list shows; a text that is
    // no port's item stands for itself.
    // The name of the port the list's chosen item shows; empty when none.
    std::string chosenPortName() const;
    void updatePortListTooltip();
    void showConnectionResult();
    void connectPort();
    void disconnectPort();

    // Firmware update.
    MessageResult OnLoad(const Message& message);
    MessageResult OnSelchangeUpdateFileMessage(const Message& message);
    void scanUpdateFiles();
    void OnSelchangeUpdateFile();
    void uploadTick();
    void finishUpload();
    // The end's words: what the course left the controller and the
    // customer's settings as.
    ShownText endOfUploadText() const;
    void stopUploadTimer();
    void abortUpload(UploadStatus reason);
    // The queue emptied and the progress bar made ready for a file of
    // `lines` record lines; Load fills the queue.
    void resetQueue(std::size_t lines);
    const CatalogueEntry* selectedUpdateFile() const;
    // The catalogue index of the chosen file, or -1 when none is chosen.
    std::intptr_t selectedEntry() const;
    // The chosen file as it is on disk now, when it is still the one the
    // window read. A file that changed is read again and shown, for a Load
    // that sends it; the status line says why this Load did not start, and
    // the history records it.
    std::optional<UpdateFile> chosenFileAsRead();
    void lineConsumed(int line_counter) override;
    void failureMet(const UploadFailure& failure) override;
    void reportConcluded(const UploadReport& report) override;

    // The history: each Load with a port and a file ends in one record,
    // whether the upload finished, stopped or never started.
    void beginHistory();
    // The Load's end recorded, and its status shown; the status line's whole
    // text ends by saying so where the history could not be written.
    void endLoad(HistoryOutcome outcome, UploadCause cause, std::string reason,
                 const ShownText& status);
    // The status of a Load's end; its whole text ends with `history_note`,
    // why the history could not be written, where there is one.
    void showStatus(const ShownText& status, const std::string& history_note);
    // The record appended; answers why it was not, or empty.
    std::string recordLoad(HistoryOutcome outcome, UploadCause cause, std::string reason,
                           std::string state);

    // Settings panel.
    MessageResult OnChangeSpeed(const Message& message);
    MessageResult OnDeltaposSpeedSpin(const Message& message);
    MessageResult OnFobMode(const Message& message);
    MessageResult OnRemoteOption(const Message& message);
    MessageResult OnUnitToggle(const Message& message);
    // The window's copy of the settings written to the controller and read
    // back, then shown: what the controller holds.
    void applySettings();
    void showSettings();
    void showSpeed();
    void takeSettingsFromPort();

    // Shows a text in the connection status or the status line.
    void showText(int control, const ShownText& text);
    // The status line and the progress bar share one place: one is shown.
    void showStatusLine(bool status_line);
    DialogSurface& surface() { return *m_surface; }

    WindowServices m_services;
    DialogSurface* m_surface = nullptr;
    // The update under way, or the last: its queue of steps (packets within
    // one write block, made by Load of the chosen file's records) goes out
    // from its front on each tick.
    UpdateCourse m_course;
    std::intptr_t m_upload_entry = -1;  // catalogue index of the file being uploaded
    HistoryEntry m_history;             // the record of the Load under way
    // What the status line shows, and its whole text; without the note of a
    // history not kept, which each Load's end says anew.
    ShownText m_status_text;
};

// The position of the icon drawn centred in a minimised window's client area.
struct IconPosition {
    int x;
    int y;
};
IconPosition minimisedIconPosition(Size client, Size icon);

}  // namespace lumo
