// The progress bar as it looks at a percentage (pixels of the widget grabbed), and how often
// it is drawn while a run updates it.
#include <QImage>
#include <QTest>

#include "wizard/progress_widget.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace {

constexpr int kWidth = 176;  // w = 175: 2 % fills 3 pixels
constexpr int kHeight = 21;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kFace = qRgb(192, 192, 192);
const QRgb kShadow = qRgb(130, 130, 130);

bool IsBlue(QRgb pixel) {
    return qBlue(pixel) > 150 && qRed(pixel) < 120 && qGreen(pixel) < 120;
}

int BluePixels(const QImage& image, int fromX, int toX) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            count += IsBlue(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Counts the widget's paint events.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

class ProgressWidgetTest : public QObject {
    Q_OBJECT

  private:
    static QImage Drawn(ProgressWidget& bar, int percent) {
        bar.ShowPercent(percent);
        return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

  private Q_SLOTS:
    void theBarAtAPercentage_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("filled");  // x: the block's right edge
        QTest::newRow("0 %") << 0 << 0;
        QTest::newRow("2 %: no block") << 2 << 3;
        QTest::newRow("3 %: the first block") << 3 << 5;
        QTest::newRow("57 %") << 57 << 99;
        QTest::newRow("100 %: full") << 100 << 175;
        QTest::newRow("over 100 % stays full") << 130 << 175;
    }
    void theBarAtAPercentage() {
        QFETCH(int, percent);
        QFETCH(int, filled);
        ProgressWidget bar;
        bar.resize(kWidth, kHeight);
        const QImage image = Drawn(bar, percent);
        const int w = kWidth - 1;
        const int h = kHeight - 1;
        const int x = filled;
        if (x > 3) {
            QCOMPARE(image.pixel(0, 0), kBlack);  // the frame
            QCOMPARE(image.pixel(x, 0), kBlack);
            QCOMPARE(image.pixel(x / 2, h), kBlack);
            QCOMPARE(image.pixel(1, h / 2), kWhite);  // the light at the left
            QCOMPARE(image.pixel(3, 1), kWhite);      // and at the top
            const int textX = w / 2 - 2 * bar.fontMetrics().averageCharWidth();
            const int textEnd =
                textX + bar.fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 1;
            if (x - 2 < textX || x - 2 > textEnd)
                QCOMPARE(image.pixel(x - 2, 5), kShadow);  // the shadow at the right
            QCOMPARE(image.pixel(3, h - 1), kShadow);      // and at the bottom
            if (x >= 6)
                QCOMPARE(image.pixel(2, h / 2), kFace);
        } else {
            for (int px = 0; px < kWidth; ++px)
                QVERIFY(image.pixel(px, 0) != kBlack && image.pixel(px, h) != kBlack);
        }
        if (x + 1 < w) {
            QCOMPARE(image.pixel(x + 1, 1), kWhite);
            QCOMPARE(image.pixel(w - 1, h - 1), kWhite);
        }
        // The blue text starts two average characters left of the middle.
        const int textX = w / 2 - 2 * bar.fontMetrics().averageCharWidth();
        QVERIFY(BluePixels(image, textX, kWidth) > 10);
        QCOMPARE(BluePixels(image, 0, textX), 0);
    }

    void theTextIsThePercentageCappedAt100() {
        ProgressWidget bar;
        bar.resize(kWidth, kHeight);
        ProgressWidget reference;
        reference.resize(kWidth, kHeight);
        // Over 100 % the bar shows what 100 % shows.
        QCOMPARE(Drawn(bar, 130), Drawn(reference, 100));
        QVERIFY(Drawn(bar, 99) != Drawn(reference, 100));
    }

    void nothingIsDrawnBeforeTheFirstPercentage() {
        ProgressWidget bar;
        bar.resize(kWidth, kHeight);
        const QImage blank = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(BluePixels(blank, 0, kWidth), 0);
        QVERIFY(blank.pixel(kWidth / 2, kHeight / 2) != kWhite);
        bar.ShowPercent(40);
        bar.Clear();
        QCOMPARE(bar.grab().toImage().convertToFormat(QImage::Format_RGB32), blank);
    }

    // One drawing per new percentage, as the run updates the bar row by row.
    void drawnOncePerPercentage() {
        ProgressWidget widget;
        widget.resize(kWidth, kHeight);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        PaintCounter counter;
        widget.installEventFilter(&counter);
        WidgetProgressBar bar(&widget);
        for (int row = 1; row <= 1000; ++row)
            bar.Update(row, 1000);
        QCOMPARE(counter.paints, 101);  // 0 % (rows 1-9), 1 % ... 100 %
        QCOMPARE(widget.Percent(), 100);
        QCOMPARE(bar.LastPercent(), 100);
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::ProgressWidgetTest)
#include "progress_widget_test.moc"
