// ZorStudio: the program an engineer commissions and services drives with.
#include "KELMStudioApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    QApplication::setWindowIcon(QIcon(folder + "/Pic/zorstudio.png"));
    CKELMStudioApp theApp;
    // A failed start-up still runs ExitInstance; since that returns 0, the exit code is 1.
    if (!theApp.InitInstance(folder.toStdString(), QCoreApplication::arguments().mid(1)))
        return theApp.ExitInstance() + 1;
    const int result = QApplication::exec();
    // ExitInstance returns 0, so the program ends with the event loop's result.
    return theApp.ExitInstance() + result;
}
