// The compare and find dialogs on VX410 drives: the compare against the drive simulator
// (read first, off line, a drive that stops answering), the find on the model's tables.
#include "AccessibleNames.h"
#include "DialogTestFixture.h"
#include "DlgCompareCode.h"
#include "DlgFindCode.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "PostedMessageEvent.h"
#include "SettingStore.h"
#include "SimProcess.h"
#include "TreeListCtrl.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Address the simulator is told to answer on for its one VX410 drive, passed as "--udp
// <address>:VX410".
constexpr const char* kDriveIp = "127.0.0.2";
// Longest time in milliseconds that WaitUntil keeps polling before it reports failure.
constexpr int kPatienceMs = 20000;

// The frame's part for the test: the machine object's messages arrive on this thread
// and go to the handlers registered for them while their owners live.
class CTestRouter : public QObject, public IMessageTarget {
public:
    // The machine calls this to post a message; PostToObject aims it at this object, and
    // customEvent below picks it up as a CPostedMessageEvent and runs the handlers.
    void PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override {
        PostToObject(this, nMessage, wParam, lParam);
    }
    // Returns a callable that adds one route each time it is called. Routes are never removed, so
    // subscribing a message twice runs both handlers. A route whose owner is destroyed is kept but
    // skipped.
    MachineMessageSubscribe Subscribe() {
        return [this](uint32_t message, QObject* owner, MachineMessageHandler handler) {
            m_routes.push_back({message, owner, std::move(handler)});
        };
    }

protected:
    // Loops over a copy of the routes, so a handler that subscribes during dispatch cannot
    // invalidate the loop. A route added this way is not offered the message being dispatched.
    void customEvent(QEvent* event) override {
        if (event->type() != CPostedMessageEvent::EventType())
            return;
        const auto* posted = static_cast<CPostedMessageEvent*>(event);
        for (const auto& route : std::vector<tagRoute>(m_routes))
            if (route.message == posted->Message() && route.owner)
                route.handler(posted->Message(), posted->WParam(), posted->LParam());
    }

private:
    // The owner is a QPointer, so it reads as null once its QObject is destroyed; that null is the
    // only thing that silences a route.
    struct tagRoute {
        uint32_t message;
        QPointer<QObject> owner;
        MachineMessageHandler handler;
    };
    std::vector<tagRoute> m_routes;
};

// Checks the condition before each wait, so a condition that already holds returns true at once
// without processing events. Each round lets posted machine messages through for up to 20 ms.
// Returns false only after more than kPatienceMs has passed.
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kPatienceMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The rows of the compare list under the group node with this caption: code, value, default.
std::vector<std::string> RowsOfGroup(CTreeListCtrl& list, const std::string& caption) {
    // Matches top-level nodes on their column 0 text. Each row is built from columns 0, 2 and 3
    // and skips column 1. Rows under repeated captions are joined, and an unknown caption gives an
    // empty vector.
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetChildCount(nullptr); ++i) {
        HTREEITEM node = list.GetChildItem(nullptr, i);
        if (list.GetItemText(node, 0).toStdString() != caption)
            continue;
        for (int j = 0; j < list.GetChildCount(node); ++j) {
            HTREEITEM row = list.GetChildItem(node, j);
            rows.push_back((list.GetItemText(row, 0) + " " + list.GetItemText(row, 2) + " / " +
                            list.GetItemText(row, 3))
                               .toStdString());
        }
    }
    return rows;
}

class CompareDialogTest : public DialogTestFixture {
protected:
    // The order matters: models load before the machine is built, and the link profile and port
    // are ready before the simulator starts. The stored-value handler is subscribed before
    // ConnectEthernet, so notifications from the start-up reads are already counted. If the
    // simulator fails to start, its output is printed with the failed assertion.
    void SetUp() override {
        DialogTestFixture::SetUp();
        machinetest::LoadModels({"VX410"});
        // A progress that waits long enough between blocks on a loaded machine.
        CSettingStore::Instance().SetComTimeOut(2000);
        // Writes the local address into the scratch link settings file at m_links.Path().
        ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", m_links.Path());
        m_port = linktest::FreeUdpPort();
        ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--port", std::to_string(m_port),
                                 "--udp", std::string(kDriveIp) + ":VX410"}))
            << m_sim.Output();
        tagConverterInfo info;
        info.strMachineType = "VX410";
        info.strKey = "fan";
        info.nLinkType = 1;
        info.nEthernetAddress = int32_t(0x7F000002);
        // Passing m_router in tagMachineSetup makes the router the target of every message the
        // machine posts.
        m_machine = std::make_unique<CMachine>(info, nullptr, tagMachineSetup{&m_router});
        // Records the lParam of each WM_MACHINE_POLL_STORED. Its owner is the router itself, so
        // the route stays live for the whole fixture.
        m_router.Subscribe()(
            WM_MACHINE_POLL_STORED, &m_router,
            [this](uint32_t, uintptr_t, intptr_t what) { m_stored.push_back(what); });
        // Connects on the free port and on the port after it.
        ASSERT_TRUE(m_machine->ConnectEthernet(m_port, uint16_t(m_port + 1)));
        ASSERT_TRUE(WaitUntil([&] { return m_machine->GetConnectState() == kMachineConnected; }));
    }
    // Releases the machine while the simulator still runs, then stops the simulator, then tears
    // down the base fixture.
    void TearDown() override {
        m_machine.reset();
        m_sim.Stop();
        DialogTestFixture::TearDown();
    }
    // Writes a code and reads it back until the drive shows it: a read of the start-up
    // reads may answer for the same register before the write has landed.
    void Write(int group, int number, uint16_t value) {
        // A negative register means the code has no register, and the assertion ends the helper
        // before anything is written.
        const int32_t reg = m_machine->CodeRegister(group, number);
        ASSERT_GE(reg, 0);
        // The lParam that a stored notification for this register carries: 1 << 16 plus the
        // register. Register 3, for example, gives 65539.
        const intptr_t stored = (intptr_t(1) << 16) + reg;
        const auto count = [&] { return std::count(m_stored.begin(), m_stored.end(), stored); };
        // Taken before the write, so only notifications that arrive after it count.
        auto seen = count();
        ASSERT_TRUE(m_machine->WriteCode(group, number, value));
        ASSERT_TRUE(m_machine->ReadRegisters(uint32_t(reg), 0, 1));
        // Wakes only on a new stored notification for this register. If the value still differs,
        // it asks for another read. A failed read request returns true to end the wait, and the
        // ASSERT_EQ below then reports the mismatch.
        EXPECT_TRUE(WaitUntil([&] {
            if (count() == seen)
                return false;
            seen = count();
            return m_machine->Data().ParameterValue(group, number) == value ||
                   !m_machine->ReadRegisters(uint32_t(reg), 0, 1);
        }));
        ASSERT_EQ(m_machine->Data().ParameterValue(group, number), value);
    }

    machinetest::CTestSettings m_machineSettings;
    linktest::CScratchSettings m_links;
    CSimProcess m_sim;
    CTestRouter m_router;
    uint16_t m_port = 0;
    // Duplicates are kept, because Write compares how many times a value occurs.
    std::vector<intptr_t> m_stored; // the arguments of 0x500
    // Declared last, so it is destroyed before the router and simulator it talks to, even if
    // TearDown does not run.
    std::unique_ptr<CMachine> m_machine;
};

TEST_F(CompareDialogTest, ReadsFirstThenListsWhatDiffersAndOffLineComparesTheValuesReadBefore) {
    Write(0, 1, 1);    // run command source: terminals (default keypad)
    Write(0, 4, 4000); // upper limit 40.00 Hz (default 50.00)
    Write(0, 4, 5000); // and back to its default
    Write(0, 3, 4000); // maximum frequency 40.00 Hz (default 50.00)
    // P00.04 is missing because it was written back to its default. The 4000 written to P00.03 is
    // listed as 40.00.
    const std::vector<std::string> expected = {"P00.01 1:Terminals / 0", "P00.03 40.00 / 50.00"};

    // m_answer is the reply the fixture gives to the question box; Yes lets the dialog read the
    // drive first.
    m_answer = QMessageBox::Yes;
    CDlgCompareCode dialog(*m_machine, &m_lan);
    ASSERT_TRUE(dialog.ReadFirst(m_router.Subscribe()));
    // Exactly one message is shown when the read succeeds.
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CDlgCompareCode_str5")});
    dialog.Fill();
    EXPECT_EQ(RowsOfGroup(*dialog.List(), "P00 Basic functions"), expected);
    // P00.07 and P00.08 (model-dependent defaults) never show.
    for (const tagCompareGroup& group : dialog.Result().groups)
        for (const tagCompareRow& row : group.rows)
            EXPECT_NE(row.defaultText, Text("IDS_TYPE_MACHINE")) << row.label;

    // Off line, answering No makes ReadFirst fail with a different single message.
    m_machine->Disconnect();
    m_messages.clear();
    m_answer = QMessageBox::No;
    CDlgCompareCode declined(*m_machine, &m_lan);
    EXPECT_FALSE(declined.ReadFirst(m_router.Subscribe()));
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CDlgCompareCode_str4")});

    // Answering Yes off line still succeeds and lists the same rows, taken from the values read
    // while on line.
    m_answer = QMessageBox::Yes;
    CDlgCompareCode offLine(*m_machine, &m_lan);
    ASSERT_TRUE(offLine.ReadFirst(m_router.Subscribe()));
    offLine.Fill();
    EXPECT_EQ(RowsOfGroup(*offLine.List(), "P00 Basic functions"), expected);
}

// On line, refusing the read still lets the compare go on with whatever values the machine already
// holds.
TEST_F(CompareDialogTest, ARefusedReadFirstComparesTheValuesAtHand) {
    Write(0, 3, 4000);
    m_answer = QMessageBox::No;
    CDlgCompareCode dialog(*m_machine, &m_lan);
    ASSERT_TRUE(dialog.ReadFirst(m_router.Subscribe()));
    dialog.Fill();
    EXPECT_EQ(RowsOfGroup(*dialog.List(), "P00 Basic functions"),
              std::vector<std::string>{"P00.03 40.00 / 50.00"});
    // Most values were never read: the note says how many were left out.
    EXPECT_GT(dialog.Result().nNotRead, 100);
    // The note must contain the not-read count written as decimal digits.
    EXPECT_NE(dialog.NoteText().toStdString().find(std::to_string(dialog.Result().nNotRead)),
              std::string::npos);
}

TEST_F(CompareDialogTest, ADriveThatStopsAnsweringEndsTheCompareBeforeTheList) {
    // The simulator is stopped before the read, so every request goes unanswered.
    m_sim.Stop();
    m_answer = QMessageBox::Yes;
    CDlgCompareCode dialog(*m_machine, &m_lan);
    EXPECT_FALSE(dialog.ReadFirst(m_router.Subscribe()));
    // TransferTotal returns to 0 after the failed read.
    EXPECT_EQ(m_machine->TransferTotal(), 0u); // the transfer state is cleared
}

class FindDialogTest : public DialogTestFixture {
protected:
    // The machine has no message target and is never connected, so the find works only on the
    // loaded model tables.
    void SetUp() override {
        DialogTestFixture::SetUp();
        machinetest::LoadModels({"VX410"});
        tagConverterInfo info;
        info.strMachineType = "VX410";
        info.strKey = "pump";
        m_machine =
            std::make_unique<CMachine>(info, nullptr, tagMachineSetup{nullptr, nullptr, false});
        // The getter reads m_drive on every call, so a test can set the active drive after the
        // dialog is built. The callback records each found code and checks it is given the
        // fixture's machine.
        m_dialog = new CDlgFindCode([this] { return m_drive; },
                                    [this](CMachine* machine, int group, int number) {
                                        EXPECT_EQ(machine, m_machine.get());
                                        m_found.emplace_back(group, number);
                                    },
                                    &m_lan);
        m_dialog->show();
    }
    void TearDown() override {
        // After a close has deleted the dialog, the QPointer is null and this delete does nothing.
        delete m_dialog.data();
        DialogTestFixture::TearDown();
    }
    // Pressing Return in the edit starts the search.
    void Find(const QString& text) {
        m_dialog->TextEdit()->setText(text);
        QTest::keyClick(m_dialog->TextEdit(), Qt::Key_Return);
    }

    machinetest::CTestSettings m_machineSettings;
    std::unique_ptr<CMachine> m_machine;
    CMachine* m_drive = nullptr;
    // A QPointer, so a test can check whether closing deleted the dialog.
    QPointer<CDlgFindCode> m_dialog;
    std::vector<std::pair<int, int>> m_found;
};

TEST_F(FindDialogTest, FindsByCodeOrNameAndSaysWhenTheCodeIsMalformed) {
    m_drive = m_machine.get();
    // Lower case and unpadded numbers still find P03.07.
    Find("p3.7");
    ASSERT_EQ(m_found, (std::vector<std::pair<int, int>>{{3, 7}}));
    EXPECT_EQ(m_dialog->FoundText(), "P03.07  Vector slip compensation gain");
    EXPECT_TRUE(m_messages.empty());

    // A group number that does not fit the code form gives the malformed-code message, not the
    // not-found one.
    Find("P123.4");
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CFormviewParaEdit_str1")});
    Find("no such parameter");
    EXPECT_EQ(m_messages.back(), Text("IDS_CFormviewParaEdit_str3"));
    // Neither failed search added to m_found.
    EXPECT_EQ(m_found.size(), 1u);

    // Each find starts after the parameter found last (P03.07) and goes around; the
    // whole-name box narrows the search.
    m_found.clear();
    // The four searches wrap past the end of the tables back to group 3, which shows the search
    // resumes after the last hit.
    for (int i = 0; i < 4; ++i)
        Find("switching frequency");
    EXPECT_EQ(m_found, (std::vector<std::pair<int, int>>{{8, 6}, {8, 7}, {3, 2}, {3, 5}}));
    // With whole-name on, a partial name finds nothing, while the full name finds P03.02.
    m_dialog->ControlAs<QCheckBox>(CDlgFindCode::kWholeName)->setChecked(true);
    m_messages.clear();
    Find("switching frequency");
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CFormviewParaEdit_str3")});
    Find("Switching frequency 1");
    EXPECT_EQ(m_found.back(), std::make_pair(3, 2));
}

TEST_F(FindDialogTest, WithoutAnActiveDriveNothingIsFoundAndClosingEndsTheDialog) {
    // m_drive is still null, so the search reports not found and the callback is never called.
    Find("p3.7");
    EXPECT_TRUE(m_found.empty());
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CFormviewParaEdit_str3")});
    // Button 2 closes the dialog.
    m_dialog->ControlAs<QPushButton>(2)->click();
    // Runs the pending deferred deletes now, so closing that uses deleteLater has taken effect
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_dialog.isNull());
}

// Each language is loaded into a settings file in a temporary folder, and each control's caption
// and accessible name are checked against that language's keys.
TEST(CompareFindCaptionsTest, CaptionsAndNamesEveryControlInEachLanguage) {
    machinetest::LoadModels({"VX410"});
    machinetest::CTestSettings settings;
    QTemporaryDir temp;
    CKSLanHandle lan;
    tagConverterInfo info;
    info.strMachineType = "VX410";
    CMachine machine(info, nullptr, tagMachineSetup{nullptr, nullptr, false});
    for (const char* code : {"EN", "CN"}) {
        SCOPED_TRACE(code);
        LoadShippedLanguage(lan, temp.filePath("setting.ini").toStdString(), code);
        // A null drive getter and no callback are enough here, because only captions are checked.
        CDlgFindCode find([] { return nullptr; }, nullptr, &lan);
        find.show();
        EXPECT_EQ(find.windowTitle().toStdString(), lan.LoadIniString("IDD412_Title"));
        EXPECT_EQ(find.ControlAs<QCheckBox>(CDlgFindCode::kMatchCase)->text().toStdString(),
                  lan.LoadIniString("IDD412_1138"));
        EXPECT_EQ(find.TextEdit()->accessibleName().toStdString(),
                  lan.LoadIniString("IDD412_1136"));
        ExpectNamedControls(find);

        CDlgCompareCode compare(machine, &lan);
        // Fill works on a machine that was never connected.
        compare.Fill();
        compare.show();
        EXPECT_EQ(compare.windowTitle().toStdString(), lan.LoadIniString("IDD414_Title"));
        // Column 3 is the one RowsOfGroup reads the default text from.
        auto* header = compare.List()->model();
        EXPECT_EQ(header->headerData(3, Qt::Horizontal).toString().toStdString(),
                  lan.LoadIniString("IDS_CFormviewModifyPara_str6"));
        ExpectNamedControls(compare);
    }
}

} // namespace
