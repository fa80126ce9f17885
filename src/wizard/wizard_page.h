// The base of the wizard's pages: each page is set up every time it becomes current (also
// when the user comes back to it), not only when it is first reached.
#pragma once

#include <QWizardPage>

namespace tabrix {

class TabrixWizard;

class WizardPage : public QWizardPage {
    Q_OBJECT

  public:
    using QWizardPage::QWizardPage;

    // Sets the page up for being shown; the wizard calls it each time the page becomes current.
    virtual void Activate() {}
    // The section of the help page that explains this page.
    virtual QString HelpSection() const = 0;

    // The pages keep no registered fields: Activate does what these would.
    void initializePage() override {}
    void cleanupPage() override {}

  protected:
    TabrixWizard* Wizard() const;
};

}  // namespace tabrix
