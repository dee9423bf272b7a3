#include "hosts/qt/qt_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "hosts/qt/qt_dialog.h"

namespace lumo {
namespace {

QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The file the person chose, or none when they cancelled.
std::optional<QString> run(DialogSurface& owner, const FileQuestion& question, bool to_save) {
    QFileDialog dialog(dynamic_cast<QtDialog*>(&owner));
    prepareFileDialog(dialog, question, to_save);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

}  // namespace

void prepareFileDialog(QFileDialog& dialog, const FileQuestion& question, bool to_save) {
    dialog.setWindowTitle(utf8(question.title));
    dialog.setNameFilter(utf8(question.filter));
    dialog.setDefaultSuffix(utf8(question.extension));
    dialog.setAcceptMode(to_save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving asks before a file is replaced (Qt's default, kept on purpose);
    // opening takes an existing file only.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFileMode(to_save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::current());
    if (to_save && !question.suggested_name.empty()) {
        dialog.selectFile(utf8(question.suggested_name));
    }
}

std::optional<ChosenFile> QtFileDialogs::askFileToSave(DialogSurface& owner,
                                                       const FileQuestion& question) {
    const std::optional<QString> path = run(owner, question, true);
    if (!path) {
        return std::nullopt;
    }
    // The dialog asked before it took a name that is there.
    return ChosenFile{path->toStdString(), QFileInfo::exists(*path)};
}

std::optional<std::string> QtFileDialogs::askFileToOpen(DialogSurface& owner,
                                                        const FileQuestion& question) {
    const std::optional<QString> path = run(owner, question, false);
    return path ? std::optional<std::string>(path->toStdString()) : std::nullopt;
}

}  // namespace lumo
