#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CConverterFile;
class CKSLanHandle;
class CMachine;
class QObject;
class QWidget;

// What the monitoring views need of the program around them: the language texts, the
// project's drives and their files, the machine objects' posted messages and the help.
// The main frame fills it; tests fill it with their own drives and messages.
struct tagMonitorHost {
    using Handler = std::function<void(CMachine* machine, intptr_t argument)>;

    const CKSLanHandle* lan = nullptr;
    // Calls the handler with every posted message of this id while the owner lives; the
    // machine object is one of the project's.
    std::function<void(uint32_t message, QObject* owner, Handler handler)> listen;
    // The drive file of a machine object of the project, null when there is none.
    std::function<CConverterFile*(const CMachine* machine)> fileOf;
    // The machine objects of the project, in project order.
    std::function<std::vector<CMachine*>()> drives;
    // The drive's name in the project.
    std::function<std::string(const CMachine* machine)> nameOf;
    // Opens the manual at a help context, from the widget asking.
    std::function<void(QWidget* from, int context)> openHelp;
    // Calls back, while the owner lives, when the project or its list of drives changed.
    std::function<void(QObject* owner, std::function<void()> changed)> projectChanged;

    void Listen(uint32_t message, QObject* owner, Handler handler) const {
        if (listen)
            listen(message, owner, std::move(handler));
    }
    CConverterFile* FileOf(const CMachine* machine) const {
        return fileOf && machine ? fileOf(machine) : nullptr;
    }
};
