#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// The desktop's own file and print dialogs, behind a seam: the windows ask through the two
// functions of DesktopDialogs, which the program fills with the real dialogs and tests with answers.
namespace lumora {

struct FileRequest {
    enum class Mode { Open, OpenMany, Save };
    Mode mode = Mode::Open;
    QString caption;
    QString folder;
    // The name the dialog proposes (Save) or preselects (Open).
    QString fileName;
    // Name filters separated by ";;", as QFileDialog takes them: "PNG (*.png);;JPEG (*.jpg)".
    QString filters;
    // One of the filters. The desktop's dialog answers with the filter as it shows it: runs of
    // spaces made single.
    QString selectedFilter;
    // Save: added to a name typed without an extension; it follows the chosen filter when that
    // names one extension ("*.gif" gives "gif").
    QString defaultSuffix;
};

struct FileChoice {
    QStringList files; // empty when the user cancelled
    QString selectedFilter;

    bool chosen() const { return !files.isEmpty(); }
    QString file() const { return files.value(0); }
};

struct DesktopDialogs {
    std::function<FileChoice(const FileRequest&, QWidget* parent)> chooseFiles;
    // Lets the user set the printer up; false when the user cancelled.
    std::function<bool(QPrinter& printer, QWidget* parent)> setUpPrinter;

    // Fills what is left empty with the desktop's dialogs.
    static DesktopDialogs WithDefaults(DesktopDialogs dialogs);
};

FileChoice ChooseFilesOnDesktop(const FileRequest& request, QWidget* parent);
bool SetUpPrinterOnDesktop(QPrinter& printer, QWidget* parent);

} // namespace lumora
