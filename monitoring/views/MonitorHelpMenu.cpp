/*
 * Gives a list a custom context menu with one help command, built anew at each request with its
 * text from the language handle or the key itself. When that command is chosen and the host has
 * openHelp, context() is asked at that moment; the host pointer is kept, so it must outlive the
 * list.
 */
#include "MonitorHelpMenu.h"

#include "KSLanHandle.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

void CMonitorHelpMenu::Install(QWidget* list, const tagMonitorHost* host,
                               std::function<int()> context) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list,
                     [list, host, context = std::move(context)](const QPoint& at) {
                         QMenu menu(list);
                         const QString text = QString::fromStdString(
                             host->lan ? host->lan->LoadIniString("IDS_CHM") : "IDS_CHM");
                         QAction* help = menu.addAction(text);
                         help->setData(ID_HELP_CONTEXT);
                         menu.setAccessibleName(text);
                         if (menu.exec(list->mapToGlobal(at)) == help && host->openHelp)
                             host->openHelp(list, context());
                     });
}
