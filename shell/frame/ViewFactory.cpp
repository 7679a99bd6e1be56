#include "ViewFactory.h"

#include "MachineDefine.h"
#include "MessageRouter.h"
#include "PlaceholderView.h"
#include "ProjectHolder.h"
#include "SettingStore.h"
#include "ShellPrompt.h"
#include "ViewControl.h"

#include <QCoreApplication>

#include <filesystem>
#include <map>
#include <string>

namespace {

// The control panel of an MDI child's drive, fed with the drive's messages; a download
// first saves the drive's set into the drive's folder of the project.
QWidget* BuildControlView(const tagViewContext& context, QWidget* parent) {
    CMachine* machine = context.machine;
    if (machine == nullptr)
        return nullptr;
    CProjectHolder& holder = context.holder;
    tagControlSetup setup;
    setup.lan = const_cast<CKSLanHandle*>(&context.lan);
    setup.driveInfo = [&holder, machine] { return holder.InfoOf(machine); };
    setup.programFolder = QCoreApplication::applicationDirPath();
    setup.transfer.lan = setup.lan;
    setup.transfer.timeoutMs = static_cast<uint32_t>(context.settings.ComTimeOut()) * 2 + 100;
    if (const auto info = holder.InfoOf(machine); info && !holder.ProjectPath().empty())
        setup.transfer.backupFolder =
            (std::filesystem::path(holder.ProjectPath()).parent_path() / info->strKey).string();
    auto* view = new CViewControl(*machine, std::move(setup), parent);
    view->Transfer().SetPrompts(
        {CShellPrompt::RunDialog, [view](bool save, const QString& filter, const QString& suffix) {
             return CShellPrompt::PickFile(view, save, filter, suffix);
         }});
    for (uint32_t message :
         {WM_MACHINE_POLL_STORED, WM_MACHINE_LINK_STATE, WM_MACHINE_UPLOAD_STOPPED,
          WM_MACHINE_UPLOAD_BLOCK, WM_MACHINE_NOTICE, WM_MACHINE_STATUS_ZERO})
        context.router.Register(message, view, [view](uint32_t m, uintptr_t w, intptr_t l) {
            view->OnMachineMessage(m, w, l);
        });
    return view;
}

// View class → builder. Keep one entry per view class, in alphabetical order.
const std::map<std::string, CViewFactory::Builder>& Builders() {
    static const std::map<std::string, CViewFactory::Builder> builders = {
        {"CFormViewControl", BuildControlView},
    };
    return builders;
}

} // namespace

QWidget* CViewFactory::Create(const char* viewClass, const tagViewContext& context,
                              const QString& caption, QWidget* parent) {
    const auto& builders = Builders();
    if (const auto it = builders.find(viewClass); it != builders.end())
        if (QWidget* view = it->second(context, parent)) {
            if (view->objectName().isEmpty())
                view->setObjectName(viewClass);
            if (view->accessibleName().isEmpty())
                view->setAccessibleName(viewClass);
            return view;
        }
    return new CPlaceholderView(viewClass, caption, parent);
}

bool CViewFactory::HasBuilder(const char* viewClass) {
    return Builders().count(viewClass) > 0;
}
