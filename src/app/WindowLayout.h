#pragma once

#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace velloran::controls {
class TRoundOnOffSwitch;
}

namespace velloran::app {

class DescriptionsEditor;
class ObjectTreeView;
class OutputPane;
class PreviewPage;
class RunStatus;

// Tags of the path boxes tell the shared picker which filter to offer.
constexpr int kTagDatabase = 0;
constexpr int kTagCss = 1;
constexpr int kTagDescriptions = 2;

// The pages in their order on the tab bar.
enum Page { kSourcePage, kPreviewPage, kDescriptionsPage, kCodePage, kSqlPage, kEditorPage };

// WindowControls are the window's controls as the layout builds them, unconnected: the
// window wires them to its commands.
struct WindowControls {
    QComboBox* server = nullptr;
    QComboBox* database = nullptr;
    QToolButton* databaseInfo = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QComboBox* dialect = nullptr;
    QComboBox* charset = nullptr;
    QPushButton* connect = nullptr;
    QComboBox* css = nullptr;
    QToolButton* editCss = nullptr;
    QComboBox* descriptions = nullptr;
    QToolButton* editDescriptions = nullptr;
    controls::TRoundOnOffSwitch* domains = nullptr;
    controls::TRoundOnOffSwitch* indices = nullptr;
    controls::TRoundOnOffSwitch* sources = nullptr;
    QSplitter* splitter = nullptr;
    ObjectTreeView* tree = nullptr;
    QLabel* description = nullptr;
    QPushButton* refresh = nullptr;
    QToolButton* exportButton = nullptr;  // its menu: one action per model format, in order
    QPushButton* create = nullptr;
    QTabWidget* pages = nullptr;
    OutputPane* html = nullptr;
    PreviewPage* preview = nullptr;
    OutputPane* descriptionsPane = nullptr;
    OutputPane* code = nullptr;
    OutputPane* sql = nullptr;
    DescriptionsEditor* editor = nullptr;  // a form over the Descriptions page
    RunStatus* runStatus = nullptr;
    // The menu bar's commands, found by their object names ("actionConnect" ...).
    QList<QAction*> actions;
    QAction* quit = nullptr;
    // The commands of File and Edit that wait for a run; Quit and Help stay at hand.
    QList<QAction*> runActions;
};

// Builds the window's tool panel, object panel, pages, menus and status bar into window.
WindowControls BuildWindowLayout(QMainWindow* window);

// The charsets the Charset field offers.
extern const char* const kCharsets[];

}  // namespace velloran::app
