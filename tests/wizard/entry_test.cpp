// How the program decides that the wizard has a display, and what it does without one.
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "wizard/wizard_entry.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

class EntryTest : public QObject {
    Q_OBJECT

  private:
    struct Environment {
        QByteArray platform, display, wayland;
    };
    Environment saved;

    static void Put(const char* name, const QByteArray& value) {
        if (value.isNull())
            unsetenv(name);
        else
            setenv(name, value.constData(), 1);
    }

  private Q_SLOTS:
    void init() {
        saved = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    }
    void cleanup() {
        Put("QT_QPA_PLATFORM", saved.platform);
        Put("DISPLAY", saved.display);
        Put("WAYLAND_DISPLAY", saved.wayland);
    }

    void aDisplayIsFound_data() {
        QTest::addColumn<QByteArray>("platform");  // null: unset
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<bool>("found");
        const QByteArray unset;
        QTest::newRow("nothing") << unset << unset << unset << false;
        QTest::newRow("empty values")
            << QByteArray("") << QByteArray("") << QByteArray("") << false;
        QTest::newRow("X") << unset << QByteArray(":0") << unset << true;
        QTest::newRow("Wayland") << unset << unset << QByteArray("wayland-0") << true;
        QTest::newRow("offscreen") << QByteArray("offscreen") << unset << unset << true;
        QTest::newRow("xcb without X") << QByteArray("xcb") << unset << QByteArray("w") << false;
        QTest::newRow("xcb") << QByteArray("xcb") << QByteArray(":1") << unset << true;
        QTest::newRow("wayland without it")
            << QByteArray("wayland") << QByteArray(":0") << unset << false;
    }
    void aDisplayIsFound() {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(bool, found);
        Put("QT_QPA_PLATFORM", platform);
        Put("DISPLAY", display);
        Put("WAYLAND_DISPLAY", wayland);
        QCOMPARE(WizardHasDisplay(), found);
    }

    void withoutADisplayTheWizardSaysSoAndFails() {
        Put("QT_QPA_PLATFORM", QByteArray());
        Put("DISPLAY", QByteArray());
        Put("WAYLAND_DISPLAY", QByteArray());
        WizardState state;
        std::fflush(stderr);
        QCOMPARE(RunWizardWindow(), 2);
        // Nothing of the history was written: the wizard never started.
        QVERIFY(!std::filesystem::exists(state.Registry()));
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::EntryTest)
#include "entry_test.moc"
