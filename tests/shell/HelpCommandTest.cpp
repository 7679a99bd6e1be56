// The help commands of the main frame: which file of Help/ they hand to the desktop.
#include "CommandIds.h"
#include "HelpContext.h"
#include "MainFrame.h"
#include "ProgramFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

namespace fs = std::filesystem;

// Stands in for the desktop's browser: keeps the URLs it is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

class HelpCommandTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        fs::create_directory_symlink(std::string(ZOR_DATA_DIR) + "/Help", m_folder + "/Help");
        QDesktopServices::setUrlHandler("file", &m_browser, "Open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        ProgramFixture::TearDown();
    }

    // The page last opened, relative to the program folder, with its anchor.
    std::string Opened() const {
        if (m_browser.urls.empty())
            return "<nothing>";
        const QUrl& url = m_browser.urls.back();
        const std::string file = url.toLocalFile().toStdString();
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        std::string page = fs::path(file).lexically_relative(m_folder).string();
        if (url.hasFragment())
            page += "#" + url.fragment().toStdString();
        return page;
    }

    UrlCatcher m_browser;
};

// The help key opens the page of the focused view, or of a widget around it, and the
// manual's first page when no view names one; in the language of the program.
TEST_F(HelpCommandTest, HelpOpensThePageOfTheFocusedViewInTheProgramsLanguage) {
    for (const auto& [language, folder] : {std::pair{"EN", "en"}, std::pair{"CN", "cn"}}) {
        SCOPED_TRACE(language);
        Setting("Language", language);
        ASSERT_TRUE(Start());
        CMainFrame* frame = m_app->MainFrame();
        const std::string help = std::string("Help/") + folder + "/";

        frame->OnCommand(ID_HELP_USER);
        EXPECT_EQ(Opened(), help + "index.html");

        QWidget window; // a view inside a window that names no context
        auto* view = new QWidget(&window);
        view->setProperty(CHelpContext::kWidgetProperty, CHelpContext::kFaultRecords);
        auto* field = new QLineEdit(view);
        (new QVBoxLayout(view))->addWidget(field);
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        Pump();
        ASSERT_EQ(QApplication::focusWidget(), field);
        frame->OnCommand(ID_HELP_HELP);
        EXPECT_EQ(Opened(), help + "monitoring.html#faults");

        field->clearFocus();
        frame->OnCommand(ID_HELP_HELP);
        EXPECT_EQ(Opened(), help + "index.html");

        frame->OpenHelp(CHelpContext::kStatusBase + 42);
        EXPECT_EQ(Opened(), help + "monitoring.html#status");
        m_app->ExitInstance();
        m_app.reset();
    }
}

// Without a browser the program says which file it wanted to show (the offscreen
// platform of the tests has none).
TEST_F(HelpCommandTest, WithoutABrowserTheProgramNamesTheFile) {
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(Start());
    m_app->MainFrame()->OnCommand(ID_HELP_USER);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_NE(m_messages.back().find(m_folder + "/Help/en/index.html"), std::string::npos)
        << m_messages.back();
}

} // namespace

#include "HelpCommandTest.moc"
