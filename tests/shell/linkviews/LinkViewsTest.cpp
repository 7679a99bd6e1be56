// The Link view and the frame monitor, driven as a user would on the offscreen platform,
// over counters of the test's own and managers over fake links.
#include "FakeLink.h"
#include "FormViewLink.h"
#include "FrameMonitorWnd.h"
#include "KSLanHandle.h"
#include "ShippedLanguage.h"
#include "TaskLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace linktest;

namespace {

class LinkViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        LoadShippedLanguage(m_lan, m_temp.filePath("setting.ini").toStdString());
    }
    QString Text(const char* key) const { return QString::fromStdString(m_lan.LoadIniString(key)); }
    // Returns an empty text for a cell with no item.
    static QString Cell(const QTableWidget* table, int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }
    // The value of the row whose name is the text of key, or "(none)".
    QString Figure(const QTableWidget* table, const QString& name) const {
        for (int row = 0; row < table->rowCount(); ++row)
            if (Cell(table, row, 0) == name)
                return Cell(table, row, 1);
        return QStringLiteral("(none)");
    }
    // Queues a one-register read of a slave and answers it with one value.
    void ReadAndAnswer(CFakeManager& m, uint32_t slave, uint16_t value) {
        const size_t before = m_log.Done().size();
        ASSERT_TRUE(
            m->UserAddTask(Task(m_log, TASK_TYPE_ONCE, 100 + ++m_key, 0, 2000, 1, 3, 1, slave)));
        ASSERT_FALSE(m.Link().NextFrame().empty());
        m.Link().Answer(ModbusReadAnswer(static_cast<uint8_t>(slave), {value}));
        ASSERT_TRUE(m_log.Wait(before + 1));
    }

    QTemporaryDir m_temp;
    CKSLanHandle m_lan;
    CDoneLog m_log;
    uint32_t m_key = 0;
};

// Without counters, the view shows 0 and reset is disabled. Round-trips of 2500 and 1500 µs show
// as 1.500 and 2.000 in the str18 format. Stream keys 1 and 4 leave out 2 and 3, so str12 shows 2.
// After reset the figures are 0 or a dash, and the row for result 3 is gone.
TEST_F(LinkViewsTest, LinkViewShowsTheFiguresAndResetsThem) {
    std::shared_ptr<CLinkCounters> counters;
    CFormViewLink view(m_lan, [&] { return counters; });
    QTableWidget* table = view.Table();
    EXPECT_FALSE(view.ResetButton()->isEnabled());
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str1")), "0");

    counters = std::make_shared<CLinkCounters>();
    for (int i = 0; i < 3; ++i)
        counters->CountSent(i > 0);
    counters->CountAnswer(0, 2500);
    counters->CountAnswer(3, 1500);
    counters->CountFailure(100);
    counters->CountStreamPacket(1);
    counters->CountStreamPacket(4);
    view.Refresh();
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str1")), "3");
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str2")), "1");
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str3")), "1");
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str6")), "1");
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str7")), "2");
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str8")),
              Text("IDS_CFormViewLink_str18").arg("1.500"));
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str9")),
              Text("IDS_CFormViewLink_str18").arg("2.000"));
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str12")), "2");
    const QString exception3 =
        Text("IDS_CFormViewLink_str16").arg(3).arg(Text("IDS_CFrameMonitorWnd_str42"));
    EXPECT_EQ(Figure(table, exception3), "1");

    ASSERT_TRUE(view.ResetButton()->isEnabled());
    QTest::mouseClick(view.ResetButton(), Qt::LeftButton);
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str1")), "0");
    EXPECT_EQ(Figure(table, Text("IDS_CFormViewLink_str8")), QStringLiteral("–"));
    EXPECT_EQ(Figure(table, exception3), "(none)");
}

// The five lost sends (3 time-outs, 1 CRC error, 1 mismatch) out of 200 give 2.5, and the 1250 µs
// mean shows as 1.250. Empty figures show a dash and 0.0.
TEST_F(LinkViewsTest, StatusLineGivesTheMeanRoundTripAndTheShareOfSendsLost) {
    tagLinkFigures f;
    f.nSent = 200;
    f.nTimeouts = 3;
    f.nCrcErrors = 1;
    f.nMismatches = 1;
    f.nRttMeanUs = 1250;
    const CLinkTexts texts(m_lan);
    EXPECT_EQ(texts.StatusLine(f), Text("IDS_CLinkHealthStatus_str1")
                                       .arg(Text("IDS_CFormViewLink_str18").arg("1.250"))
                                       .arg("2.5"));
    EXPECT_EQ(texts.StatusLine(tagLinkFigures{}),
              Text("IDS_CLinkHealthStatus_str1").arg(QStringLiteral("–")).arg("0.0"));
}

// The capture is open only while the monitor is shown, holding 1000 frames by default. Two
// read-and-answer pairs give four rows, and the answer 0x1234 is decoded as 4660.
TEST_F(LinkViewsTest, FrameMonitorCapturesOnlyWhileShownAndFiltersByDevice) {
    CFakeManager m(COMMU_TYPE_SERIAL);
    ASSERT_TRUE(m->UserConnect());
    const auto capture = m->UserGetFrameCapture();
    CFrameMonitorWnd monitor(m_lan, [&] {
        return std::vector<tagMonitoredLink>{{"COM3: drive1", capture, COMMU_TYPE_SERIAL}};
    });
    EXPECT_FALSE(capture->IsOpen());
    monitor.show();
    ASSERT_TRUE(capture->IsOpen());
    EXPECT_EQ(capture->Capacity(), 1000u);

    ReadAndAnswer(m, 1, 0x1234);
    ReadAndAnswer(m, 2, 7);
    monitor.Poll();
    QTableWidget* table = monitor.Table();
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(Cell(table, 0, 1), Text("IDS_CFrameMonitorWnd_str13"));
    EXPECT_EQ(Cell(table, 0, 2), "1");
    EXPECT_EQ(Cell(table, 1, 1), Text("IDS_CFrameMonitorWnd_str14"));
    EXPECT_EQ(Cell(table, 1, 3), CLinkTexts::Hex(ModbusReadAnswer(1, {0x1234})));
    EXPECT_EQ(Cell(table, 0, 4), Text("IDS_CFrameMonitorWnd_str20").arg("03", "0x0000").arg(1));
    EXPECT_EQ(Cell(table, 1, 4), Text("IDS_CFrameMonitorWnd_str24").arg("03", "4660"));

    // Device 2 only; then paused, nothing new shows.
    QComboBox* devices = monitor.DeviceBox();
    // The box holds one entry for all devices plus one for each of devices 1 and 2.
    ASSERT_EQ(devices->count(), 3);
    devices->setCurrentIndex(devices->findData(2u));
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(Cell(table, 0, 2), "2");
    QTest::mouseClick(monitor.PauseBox(), Qt::LeftButton);
    ReadAndAnswer(m, 2, 8);
    monitor.Poll();
    EXPECT_EQ(table->rowCount(), 2);
    QTest::mouseClick(monitor.PauseBox(), Qt::LeftButton);
    monitor.Poll();
    // Unpausing and polling brings in the two frames captured while paused.
    EXPECT_EQ(table->rowCount(), 4);

    // Saved as text: a heading and one line per row shown, with its decoded line.
    const QString path = m_temp.filePath("frames.txt");
    ASSERT_TRUE(monitor.SaveAs(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // A heading plus the four rows shown.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(Text("IDS_CFrameMonitorWnd_str9") + '\t'));
    EXPECT_TRUE(lines[4].endsWith('\t' + Text("IDS_CFrameMonitorWnd_str24").arg("03", "8")))
        << lines[4].toStdString();
    EXPECT_FALSE(monitor.SaveAs(m_temp.filePath("no/such/folder/frames.txt")));

    // Fewer frames kept: the oldest go from the view and the capture alike.
    monitor.CapacityBox()->setValue(10);
    EXPECT_EQ(capture->Capacity(), 10u);
    devices->setCurrentIndex(0);
    for (uint16_t v = 0; v < 6; ++v)
        ReadAndAnswer(m, 1, v);
    monitor.Poll();
    EXPECT_EQ(table->rowCount(), 10);
    EXPECT_EQ(Cell(table, 9, 4), Text("IDS_CFrameMonitorWnd_str24").arg("03", "5"));

    monitor.hide();
    EXPECT_FALSE(capture->IsOpen());
    // Hiding closes the capture and empties it.
    EXPECT_TRUE(capture->Since(0).empty());
}

TEST_F(LinkViewsTest, EveryControlOfTheMonitorHasAnAccessibleName) {
    CFrameMonitorWnd monitor(m_lan, [] { return std::vector<tagMonitoredLink>{}; });
    for (QWidget* w : monitor.findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractItemView*>(w->parentWidget()))
            continue; // the table's own corner button
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QSpinBox*>(w) || qobject_cast<QTableWidget*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
    // With no links, the link box is empty and shows the placeholder text.
    EXPECT_EQ(monitor.LinkBox()->count(), 0);
    EXPECT_EQ(monitor.LinkBox()->placeholderText(), Text("IDS_CFrameMonitorWnd_str17"));
}

} // namespace
