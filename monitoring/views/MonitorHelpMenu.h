#pragma once

#include "MonitorHost.h"

#include <functional>

class QWidget;

// The context menu of a monitoring list: one command (32896, "IDS_CHM") that opens the
// manual at the help context the view names for the moment of the click.
class CMonitorHelpMenu {
public:
    static constexpr int ID_HELP_CONTEXT = 32896;

    static void Install(QWidget* list, const tagMonitorHost* host, std::function<int()> context);
};
