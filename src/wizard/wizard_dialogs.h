// The dialogs the wizard asks the user through: message boxes, the file and folder choosers,
// the colour chooser and the help page. The wizard holds one WizardDialogs (not owned); the
// program passes QtWizardDialogs, tests pass one that answers from a script, so that no modal
// dialog ever waits for a person in a test.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tabrix {

// What the Save dialog returned: the chosen name and the 1-based position of its type filter.
struct SavedOutput {
    QString path;
    int filterPosition = 0;
};

class WizardDialogs {
  public:
    virtual ~WizardDialogs() = default;

    // An information box with the caption "Tabrix".
    virtual void Inform(QWidget* parent, const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(QWidget* parent, const QString& text) = 0;
    // The Open dialog for one existing workbook; nothing when cancelled.
    virtual std::optional<QString> OpenWorkbook(QWidget* parent, const QString& startFolder) = 0;
    // The Open dialog for one existing file of the type `filter` ("Template files (*.tc)");
    // nothing when cancelled.
    virtual std::optional<QString> OpenFile(QWidget* parent, const QString& startFolder,
                                            const QString& filter) = 0;
    // The Save dialog over `startPath` with the type `filters` in order, `filterPosition`
    // (1-based, 0 = the first) preselected; the dialog asks before replacing a file.
    virtual std::optional<SavedOutput> SaveOutput(QWidget* parent, const QString& startPath,
                                                  const QString& startFolder,
                                                  const QStringList& filters,
                                                  int filterPosition) = 0;
    // The Save dialog of a shell script: the filter "Shell scripts (*.sh)", `startPath`
    // proposed; the dialog asks before replacing a file. Nothing when cancelled.
    virtual std::optional<QString> SaveScript(QWidget* parent, const QString& startPath) = 0;
    // The folder dialog titled "Choose a folder".
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& startFolder) = 0;
    // The colour chooser starting at `start`.
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& start) = 0;
    // Opens the help page at a section (an anchor of the page, empty for its top).
    virtual void OpenHelp(QWidget* parent, const QString& section) = 0;
};

// The dialogs of Qt and the desktop.
class QtWizardDialogs : public WizardDialogs {
  public:
    void Inform(QWidget* parent, const QString& text) override;
    bool Ask(QWidget* parent, const QString& text) override;
    std::optional<QString> OpenWorkbook(QWidget* parent, const QString& startFolder) override;
    std::optional<QString> OpenFile(QWidget* parent, const QString& startFolder,
                                    const QString& filter) override;
    std::optional<SavedOutput> SaveOutput(QWidget* parent, const QString& startPath,
                                          const QString& startFolder, const QStringList& filters,
                                          int filterPosition) override;
    std::optional<QString> SaveScript(QWidget* parent, const QString& startPath) override;
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& startFolder) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& start) override;
    void OpenHelp(QWidget* parent, const QString& section) override;
};

// The installed help page (share/tabrix/help/index.html beside the program's folder, or
// docs/help/index.html in the build tree); empty when neither exists.
QString HelpPagePath();

}  // namespace tabrix
