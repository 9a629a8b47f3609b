#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace velloran::session {
struct DescriptionChange;
}

namespace velloran::app {

// Dialogs are the window's message boxes and file pickers; tests replace them
// so that nothing blocks.
struct Dialogs {
    std::function<void(QWidget*, const QString&)> error;
    // A longer text in Markdown (the help), with its title.
    std::function<void(QWidget*, const QString& title, const QString& markdown)> showText;
    std::function<void(QWidget*, const QString&)> warning;
    std::function<void(QWidget*, const QString&)> information;
    // A yes/no question; true for yes.
    std::function<bool(QWidget*, const QString&)> question;
    // Returns the chosen path or an empty text when cancelled.
    std::function<QString(QWidget*, const QString& proposed, const QString& filter)> saveFile;
    std::function<QString(QWidget*, const QString& filter)> openFile;
    // Returns the chosen folder or an empty text when cancelled.
    std::function<QString(QWidget*, const QString& proposed)> chooseFolder;
    // Shows the descriptions of file that differ from the catalogue; true to apply them.
    std::function<bool(QWidget*, const std::vector<session::DescriptionChange>&,
                       const QString& file)>
        confirmChanges;
    // Opens the file in the desktop's program for its type; false when none could.
    std::function<bool(const QString& path)> openInEditor;

    static Dialogs standard();
};

}  // namespace velloran::app
