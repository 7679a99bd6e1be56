// The oscilloscope window and its dialogs on the offscreen platform, without drives.
#include "OscFixture.h"

#include "DialogBase.h"
#include "DlgColorSet.h"
#include "DlgTimeAxis.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciView.h"
#include "KSLanHandle.h"
#include "ModelRegistry.h"
#include "OscAcquisition.h"
#include "OscTrendFile.h"
#include "ProjectHolder.h"
#include "SignalProperty.h"
#include "Trend.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Shared by the dialog and window tests: one language handle for the suite, a temporary directory
// for settings and output files, and a hook that records message texts.
class OscViewsTest : public ::testing::Test {
protected:
    // Loads the English strings once per suite, with the settings ini inside the temporary
    // directory.
    static void SetUpTestSuite() {
        lan().InitLanguage(std::string(ZOR_DATA_DIR) + "/Language/language.ini");
        const std::string settings = (s_dir->path() + "/setting.ini").toStdString();
        lan().SetSettingIniPathName(settings);
        lan().LoadLanguage(settings, ZOR_DATA_DIR, "EN");
    }
    void SetUp() override {
        // Each message is stored and answered with Ok, so a dialog returns at once and the test
        // compares the recorded texts.
        CDialogBase::SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons) {
            messages.push_back(text.toStdString());
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        CDialogBase::SetMessageBoxHook(nullptr);
        // COscData is a singleton; releasing its channels keeps one test's signals out of the
        // next.
        COscData::Instance().ReleaseAll();
    }
    static CKSLanHandle& lan() {
        // Built on first use and shared by every test, so the language loaded in SetUpTestSuite
        // stays in force.
        static CKSLanHandle handle;
        return handle;
    }
    static std::string Text(const char* key) { return lan().LoadIniString(key); }

    static inline QTemporaryDir* s_dir = new QTemporaryDir;
    std::vector<std::string> messages;
};

// A rejected entry leaves the dialog unaccepted and Span at the starting 10.0. str1 covers zero,
// negative and non-numeric text, and str2 anything past 600.
TEST_F(OscViewsTest, TimeAxisTakesSpansUpTo600SecondsWithTwoDecimals) {
    struct {
        const char* text;
        const char* message; // null: accepted
    } const cases[] = {
        {"600", nullptr},
        {"0.01", nullptr},
        {"600.01", "IDS_CDlgTimeAxis_str2"},
        {"0", "IDS_CDlgTimeAxis_str1"},
        {"-3", "IDS_CDlgTimeAxis_str1"},
        {"abc", "IDS_CDlgTimeAxis_str1"},
    };
    for (const auto& c : cases) {
        messages.clear();
        CDlgTimeAxis dialog(&lan(), 10.0f);
        EXPECT_EQ(dialog.Edit()->text(), "10.00");
        dialog.Edit()->setText(c.text);
        dialog.accept();
        if (c.message) {
            EXPECT_EQ(messages, std::vector<std::string>{Text(c.message)}) << c.text;
            EXPECT_NE(dialog.result(), QDialog::Accepted) << c.text;
            EXPECT_EQ(dialog.Span(), 10.0f) << c.text;
        } else {
            EXPECT_TRUE(messages.empty()) << c.text;
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.text;
            EXPECT_FLOAT_EQ(dialog.Span(), QString(c.text).toFloat()) << c.text;
        }
    }

    // A third decimal typed goes again, with the message.
    messages.clear();
    CDlgTimeAxis dialog(&lan(), 10.0f);
    dialog.show();
    dialog.Edit()->clear();
    // The text is typed key by key, unlike setText, so the edit's own check runs on each
    // keystroke.
    QTest::keyClicks(dialog.Edit(), "1.234");
    EXPECT_EQ(dialog.Edit()->text(), "1.23");
    EXPECT_EQ(messages, std::vector<std::string>{Text("IDS_CDlgTimeAxis_str3")});
    EXPECT_EQ(dialog.windowTitle().toStdString(), Text("IDD330_Title"));
}

// With scale type 0 and decimal 10, raw 500 shows as 50.0, and typed values go back through the
// same scale.
TEST_F(OscViewsTest, ChannelPropertiesTakeTheRangeBackInRawUnits) {
    tagOscChannel channel;
    channel.nScaleType = 0;
    channel.nDecimal = 10;
    channel.nShowMax = 500;
    channel.nShowMin = 0;
    auto edit = [](CSignalProperty& d, int id) { return d.ControlAs<QLineEdit>(id); };
    {
        CSignalProperty dialog(&lan(), channel, false);
        EXPECT_EQ(edit(dialog, CSignalProperty::kMaxEdit)->text(), "50.0");
        EXPECT_EQ(edit(dialog, CSignalProperty::kMinEdit)->text(), "0.0");
        edit(dialog, CSignalProperty::kMaxEdit)->setText("10");
        // Equal maximum and minimum are refused with str3, and the channel keeps its range.
        edit(dialog, CSignalProperty::kMinEdit)->setText("10");
        dialog.accept();
        EXPECT_EQ(messages, std::vector<std::string>{Text("IDS_CSignalProperty_str3")});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(channel.nShowMax, 500);
        EXPECT_EQ(channel.nShowMin, 0);
    }
    messages.clear();
    CSignalProperty dialog(&lan(), channel, false);
    edit(dialog, CSignalProperty::kMaxEdit)->setText("12.34");
    edit(dialog, CSignalProperty::kMinEdit)->setText("-1");
    dialog.ControlAs<QSpinBox>(CSignalProperty::kWidthEdit)->setValue(3);
    dialog.ControlAs<QComboBox>(CSignalProperty::kStyleList)->setCurrentIndex(2);
    edit(dialog, CSignalProperty::kNoteEdit)->setText("after the trip");
    dialog.accept();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(channel.nShowMax, 123); // 12.345 × 10, truncated
    // -1 × 10 = -10. Range, width, style index and note reach the channel passed in only on
    // accept.
    EXPECT_EQ(channel.nShowMin, -10);
    EXPECT_EQ(channel.nPenWidth, 3);
    EXPECT_EQ(channel.nPenStyle, 2);
    EXPECT_EQ(channel.szNote, "after the trip");
    EXPECT_EQ(dialog.windowTitle().toStdString(), Text("IDD406_Title"));
}

// The first dialog keeps the new colour but, with recording off, not the typed folder.
TEST_F(OscViewsTest, ColourSetTakesTheFolderOnlyWhileRecordingAndIsSaved) {
    tagOscColorSet start;
    start.folder = "/old";
    const std::string file = (s_dir->path() + "/OsciColorSet.ocst").toStdString();
    {
        CDlgColorSet dialog(&lan(), start, file);
        dialog.SetColor(4, 0x123456);
        dialog.Folder()->setText("/new");
        dialog.accept(); // recording off: the folder stays
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Colors().colors[4], 0x123456u);
        EXPECT_EQ(dialog.Colors().folder, "/old");
        EXPECT_FALSE(dialog.Colors().bAutoRecord);
    }
    CDlgColorSet dialog(&lan(), start, file);
    // With recording checked the folder is taken, and accept writes the set to the file that Load
    // reads back.
    dialog.Recording()->setChecked(true);
    dialog.Folder()->setText("/records");
    dialog.SetColor(0, 0x000000);
    dialog.accept();
    tagOscColorSet saved;
    ASSERT_TRUE(saved.Load(file));
    EXPECT_TRUE(saved.bAutoRecord);
    EXPECT_EQ(saved.folder, "/records");
    EXPECT_EQ(saved.colors[0], 0u);
    EXPECT_EQ(saved.colors[1], start.colors[1]);

    // A file that cannot be written keeps the dialog open with the message.
    CDlgColorSet refused(&lan(), start, s_dir->path().toStdString() + "/missing/x.ocst");
    // A file in a missing directory cannot be saved, so accept leaves the dialog open with str9.
    refused.accept();
    EXPECT_NE(refused.result(), QDialog::Accepted);
    EXPECT_EQ(messages, std::vector<std::string>{Text("IDS_CDlgColorSet_str9")});
}

// A replayed trend file: the wheel zooms around the pointer, dragging pans, the zoom
// resets, and the samples between the cursors go to a CSV file.
TEST_F(OscViewsTest, ReplayedFileZoomsPansAndExportsBetweenTheCursors) {
    // The model's table, as a drive's loading would have registered it.
    CModelRegistry& registry = CModelRegistry::Instance();
    registry.SetMachineList({{"VX410", {}, ""}});
    // The table is attached with Attach and read back with Find, so channel 0 below is built from
    // the registered copy.
    registry.Attach(*registry.FindOrCreate("VX410", ""), &CModelData::ethernetSignals,
                    std::make_shared<const tagSignalTable>(MakeSignalTable()));
    COscData& data = COscData::Instance();
    const tagSignalTable& table = *registry.Find("VX410", "")->ethernetSignals;
    // Signal 0 goes into channel 0. Its scale of 100 makes raw 4000 read 40.00.
    ASSERT_EQ(data.TakeSignal(table, 0, MakeDrive(0)), 0); // scale 100
    // Two saw teeth, so the value at index i is i % 5000, which the CSV checks rely on.
    for (int32_t i = 0; i < 10000; ++i)
        data.Channel(0).pRing[i] = i % 5000;
    tagOscFileTiming timing;
    timing.bLive = false;
    COscTrendFile writer(data, timing);
    const QString path = s_dir->filePath("run.osc");
    // After writing, the channel is released, so everything the scope shows comes from the file.
    ASSERT_EQ(writer.Write(path.toStdString(), 1, 0, 9999, false), 0);
    data.ReleaseAll();

    CProjectHolder holder;
    CFormViewFrameOsci scope(lan(), holder);
    scope.resize(900, 600);
    scope.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
    ASSERT_TRUE(scope.OpenFile(path));
    EXPECT_TRUE(scope.Acquisition().Replay());
    CFormviewOsciView& plot = *scope.Plot();
    CTrend& trend = scope.Trend();
    EXPECT_TRUE(plot.Holding());
    tagTrendView view = trend.State().View();
    EXPECT_EQ(view.nNewest, 9999);
    EXPECT_EQ(view.nTotal, 10000);
    // The span of 20000 is twice the 10000 samples in the file.
    EXPECT_EQ(view.nSpan, 20000);

    // One notch at the right edge halves the span and keeps the newest sample there.
    const QPointF atRight(trend.Right() - 0.0, (trend.Top() + trend.Bottom()) / 2.0);
    // An angle delta of 120 is one wheel notch, sent at the plot's right edge, which is the zoom
    // anchor.
    QWheelEvent wheel(atRight, plot.mapToGlobal(atRight), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    view = trend.State().View();
    EXPECT_EQ(view.nSpan, 10000);
    EXPECT_EQ(view.nNewest, 9999);
    QApplication::sendEvent(&plot, &wheel);
    EXPECT_EQ(trend.State().View().nSpan, 5000);

    // Dragged right by a tenth of the plot: a tenth of the span (500 samples) further back.
    const int width = trend.Right() - trend.Left();
    const int y = (trend.Top() + trend.Bottom()) / 2;
    const QPoint from((trend.Left() + trend.Right()) / 2, y);
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, from + QPoint(width / 10, 0));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, from + QPoint(width / 10, 0));
    view = trend.State().View();
    // 5000 ÷ 10 = 500 samples, with a tolerance of 10 for the integer pixel width. The total
    // follows newest + 1 because the file's ring never wrapped.
    EXPECT_NEAR(view.nNewest, 9999 - 500, 10);
    EXPECT_EQ(view.nTotal, view.nNewest + 1);

    // Following returns to the held view: the offset is cleared and the span is back to 20000.
    scope.Action(CFormViewFrameOsci::CMD_FOLLOW)->trigger();
    view = trend.State().View();
    EXPECT_EQ(view.nSpan, 20000);
    EXPECT_EQ(view.nNewest, 9999);

    // Cursor A 50 pixels, cursor B 10 pixels left of the right edge.
    trend.SetCursors(width - 50, 10, true);
    const int32_t first = trend.CursorIndex(0);
    const int32_t last = trend.CursorIndex(1);
    ASSERT_EQ(first, 9999 - 50 * 20000 / width);
    ASSERT_EQ(last, 9999 - 10 * 20000 / width);
    const QString csv = s_dir->filePath("cursors.csv");
    ASSERT_TRUE(scope.ExportCsv(csv));
    std::ifstream in(csv.toStdString(), std::ios::binary);
    // getline keeps the '\r' of each CRLF line, so the last byte of each line is cut.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.size() - 1)); // CRLF
    // One row per sample from first to last inclusive, plus the title line and the column header
    // line.
    ASSERT_EQ(lines.size(), size_t(last - first + 1 + 2));
    // The title line starts with the UTF-8 byte order mark.
    EXPECT_EQ(lines[0], "\xEF\xBB\xBF" + Text("IDS_CTrend_str5"));
    EXPECT_EQ(lines[1], "ms,Output frequency");
    char expected[64];
    // Times count from the first cursor's sample in 0.5 ms steps. Values are i % 5000 at scale
    // 100, so index 4000 gives 40.00.
    std::snprintf(expected, sizeof expected, "0.000,%.2f", (first % 5000) / 100.0);
    EXPECT_EQ(lines[2], expected);
    std::snprintf(expected, sizeof expected, "%.3f,%.2f", (last - first) * 0.5,
                  (last % 5000) / 100.0);
    EXPECT_EQ(lines.back(), expected);

    // No sample under a cursor: nothing is exported, the message says so.
    trend.SetCursors(0, 0, true);
    // A at the left edge lies 20000 samples back, before the oldest of the 10000 held, so export
    // returns false and shows str34.
    EXPECT_FALSE(scope.ExportCsv(csv));
    EXPECT_EQ(messages, std::vector<std::string>{Text("IDS_CFormviewOsciView_str34")});
}

} // namespace
