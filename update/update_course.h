// One firmware update, from the checked file to the reconnection, for every
// surface: the refusals before the erase, the customer's choices read and
// kept before it, the erase awaited as long as its rows can take, the
// packets with their confirmation (UploadEngine), the writes sent again, the
// controller restarted (or left in its bootloader where its program is known
// incomplete) and connected again, and the customer's choices written back
// and read back. The window's timer and lumo-cli's loop only drive it: each
// calls begin(), then tick() until the sending is over, then finish(), and
// words the values it hands out.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/connect.h"
#include "device/serial_port.h"
#include "platform/kept_choices_store.h"
#include "settings/settings_block.h"
#include "update/record_packing.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"
#include "update/upload_history.h"

namespace lumo {

// How long EraseFlash of the application area is awaited, by every surface:
// as long as its 448 rows can take on a slow part.
inline constexpr const SerialPort::PollPlan& kApplicationEraseWait = kSlowEraseWait;

struct CourseOptions {
    bool record_by_record = false;
    // The customer's choices (fobs, remote clicks, speed limit) kept across
    // the update; false: the update file's settings block takes their place.
    bool keep_customers_choices = true;
};

// What became of the customer's choices.
struct ChoicesAcross {
    enum class State {
        FilesSettings,   // the file's settings were asked for: nothing kept
        Kept,            // back in the controller, confirmed by its read-back
        NotWrittenBack,  // kept (`place`), not back in the controller yet
    };
    enum class Why {
        None,
        NotReached,  // the update did not get to the write-back
        Unread,      // the restarted controller's settings could not be read
        NotTaken,    // the write or its read-back failed on the way
        HoldsOther,  // read back otherwise: `held` tells what the controller holds
    };
    State state = State::FilesSettings;
    Why why = Why::None;
    bool from_earlier_run = false;  // found where an earlier run that did not finish kept them
    SettingsBlock block{};          // the customer's choices, as kept
    SettingsBlock intended{};       // HoldsOther: the block written
    SettingsBlock held{};           // HoldsOther: the block read back
    std::string place;              // where they are kept, while they are
    // Why they could not be kept between runs before the erase: this run
    // holds them alone, and a stop on the way loses them.
    std::string keep_error;
    LineFailure line_failure;  // NotTaken: how the line failed, if it did
    std::string port_name;
};

enum class CourseStart {
    Ready,             // prepare(): checked, the customer's choices kept: erase() next
    Started,           // erase(): erased, tick() sends
    Refused,           // the file would not be written whole: refusals()
    EraseNotSent,      // nothing changed
    EraseUnconfirmed,  // sent, not confirmed: the controller may be erased
};

// The port as a part of a file name: without /dev/, every character but
// letters, digits, '.', '_' and '-' made a '-', at most its last 40.
std::string portAsFileNamePart(const std::string& port);
// The name under which the choices of the controller with this device id on
// this port are kept. Every controller of a kind tells the same device id:
// the port tells two benches apart.
std::string keptChoicesKey(const std::string& device_id, const std::string& port_name);

class UpdateCourse {
public:
    UpdateCourse(Diagnostics& diagnostics, KeptChoicesStore* store);

    // Everything before the erase: the plan's refusals, and the customer's
    // choices (`held`: the settings block the controller holds now, as the
    // surface knows it) kept, or those an earlier unfinished run kept found
    // again. `identity` is the controller's identity text, as a backup
    // carries it. Ready or Refused.
    CourseStart prepare(SerialPort& port, const UploadPlan& plan, const CourseOptions& options,
                        const SettingsBlock& held, const std::string& identity);
    // The erase, awaited as long as its rows can take, and the steps made
    // ready: Started, EraseNotSent or EraseUnconfirmed.
    CourseStart erase(SerialPort& port);
    // Nothing was erased after all (a signal before the erase): what this run
    // kept is dropped, for the controller still holds it.
    void cancel();
    // One step of the sending: at most one packet.
    UploadEngine::TickOutcome tick(SerialPort& port, UploadObserver& observer);
    // The end once every step went out: every write confirmed, the final
    // check, the restart (none for a program known incomplete), the
    // reconnection and the customer's choices written back. `port` holds the
    // reconnected port afterwards, or null.
    void finish(std::unique_ptr<SerialPort>& port, const DeviceContext& context,
                UploadObserver& observer);
    // The update stopped before its end (a failure, a signal): the customer's
    // choices stay kept.
    void stopped();

    const std::vector<UploadRefusal>& refusals() const { return m_refusals; }
    const UploadEngine& engine() const { return m_engine; }
    const ChoicesAcross& choices() const { return m_choices; }
    const std::vector<UploadStep>& stepsMade() const { return m_steps_made; }
    int lineCounter() const { return m_line_counter; }
    // The steps still to go out, from the front.
    std::deque<UploadStep>& queue() { return m_queue; }
    // No steps left over from an upload that stopped: a new file was chosen.
    void clearQueue() {
        m_queue.clear();
        m_line_counter = 0;
    }
    int stepsLeft() const { return static_cast<int>(m_queue.size()); }
    bool leftInBootloader() const { return m_engine.leftInBootloader(); }
    bool reconnected() const { return m_reconnected; }
    // The settings block read back after the write-back, or as the
    // reconnection read it; none where none was read.
    const std::optional<SettingsBlock>& settingsAfter() const { return m_settings_after; }
    // How the update ends in the history.
    HistoryOutcome historyOutcome() const;

private:
    void keepChoices(SerialPort& port, const SettingsBlock& held, const std::string& identity);
    void writeChoicesBack(SerialPort& port);

    UploadEngine m_engine;
    KeptChoicesStore* m_store;
    std::vector<UploadRefusal> m_refusals;
    std::vector<UploadStep> m_steps_made;
    std::deque<UploadStep> m_queue;
    int m_line_counter = 0;
    UploadPlan const* m_plan = nullptr;
    CourseOptions m_options;
    std::string m_key;
    ChoicesAcross m_choices;
    bool m_reconnected = false;
    std::optional<SettingsBlock> m_settings_after;
    bool m_engine_stopped = false;
};

// The customer's choices kept for the controller on the port are no longer
// wanted: its settings were written and read back by a person's choice (set,
// restore, the window), which an earlier run's must never overwrite.
void forgetKeptChoices(KeptChoicesStore* store, const SerialPort& port);

}  // namespace lumo
