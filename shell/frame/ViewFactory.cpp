/*
 * Maps a view class name to a builder that makes its widget from a tagViewContext, and falls back
 * to a placeholder when the name has no builder or the builder returns null. The builders tie
 * views to the shell in three ways. Some register machine-message handlers with the context's
 * router, using the view as owner. Some follow CSelectedDrive through its changed signal and then
 * make an immediate SetMachine call with the current drive. Others connect to the main frame's
 * project commands. MonitorHost and ParaContext turn the context into the host structs that the
 * monitoring and parameter views take.
 */
#include "ViewFactory.h"

#include "FormViewFrameOsci.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormViewLink.h"
#include "FormViewRunParam.h"
#include "FormViewSelectPara.h"
#include "FormviewAlarm.h"
#include "FormviewAlarmHandle.h"
#include "FormviewStatus.h"
#include "FormviewUnit.h"
#include "FrameMonitorWnd.h"
#include "LinkHealthStatus.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "MessageRouter.h"
#include "ParaViews.h"
#include "PlaceholderView.h"
#include "ProjectCommands.h"
#include "ProjectHolder.h"
#include "SelectedDrive.h"
#include "SettingStore.h"
#include "ShellPrompt.h"
#include "ViewControl.h"

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
#include <map>
#include <string>

namespace {

// The main frame whose messages the context's router dispatches.
CMainFrame* FrameOf(const tagViewContext& context) {
    // Compares router addresses so that a view reaches the frame that opened it, not any other
    // top-level frame. Returns null when no frame owns this router.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(widget);
            frame && &frame->Router() == &context.router)
            return frame;
    return nullptr;
}

// The oscilloscope samples the drives of the whole project: it tells the frame while it
// samples and lets go of a drive before the drive leaves.
QWidget* BuildOsciView(const tagViewContext& context, QWidget* parent) {
    auto* view = new CFormViewFrameOsci(context.lan, context.holder, parent);
    // Each routed message reaches OnMachineMessage with its raw parameters, and the view is
    // registered as owner.
    for (uint32_t message : {WM_MACHINE_WRITE_DONE, WM_MACHINE_LINK_STATE})
        context.router.Register(message, view, [view](uint32_t m, uintptr_t w, intptr_t l) {
            view->OnMachineMessage(m, w, l);
        });
    // Without a matching frame the view is still returned, but it has no sampling hook and no
    // drive-leaving connection.
    if (CMainFrame* frame = FrameOf(context)) {
        view->SetSamplingHook([frame](bool sampling) { frame->SetSampling(sampling); });
        QObject::connect(&frame->Commands(), &CProjectCommands::closeDriveViews, view,
                         &CFormViewFrameOsci::OnDriveLeaving);
    }
    return view;
}

// The program as the monitoring views see it.
tagMonitorHost MonitorHost(const tagViewContext& context, QWidget* parent) {
    tagMonitorHost host;
    host.lan = &context.lan;
    // Captures the router by reference, so the host's listen function depends on the context's
    // router staying alive. The message number is dropped, and the wparam is read back as a
    // CMachine pointer for the handler.
    host.listen = [&router = context.router](uint32_t message, QObject* owner,
                                             tagMonitorHost::Handler handler) {
        router.Register(message, owner, [handler](uint32_t, uintptr_t machine, intptr_t arg) {
            handler(reinterpret_cast<CMachine*>(machine), arg);
        });
    };
    CProjectHolder& holder = context.holder;
    // Looks the drive's key up through InfoOf and then in the storage. The result is null when the
    // holder does not know the machine or no converter file has that key.
    host.fileOf = [&holder](const CMachine* machine) -> CConverterFile* {
        const auto info = holder.InfoOf(machine);
        return info ? holder.Storage().FindConverterFile(info->strKey) : nullptr;
    };
    // Builds a new vector on every call, in the holder's index order, so callers always see the
    // project's present drives.
    host.drives = [&holder] {
        std::vector<CMachine*> drives;
        for (size_t i = 0; i < holder.Count(); ++i)
            drives.push_back(holder.Machine(i));
        return drives;
    };
    // Gives an empty string for a machine the holder does not know.
    host.nameOf = [&holder](const CMachine* machine) {
        const auto info = holder.InfoOf(machine);
        return info ? info->strKey : std::string();
    };
    // Help opens only when the widget's window is a CMainFrame. Otherwise the request is ignored.
    host.openHelp = [](QWidget* from, int context) {
        if (auto* frame = qobject_cast<CMainFrame*>(from->window()))
            frame->OpenHelp(context);
    };
    // The panes are built inside the main frame, whose commands change the project.
    if (auto* frame = parent ? qobject_cast<CMainFrame*>(parent->window()) : nullptr)
        host.projectChanged = [frame](QObject* owner, std::function<void()> changed) {
            QObject::connect(&frame->Commands(), &CProjectCommands::projectChanged, owner,
                             std::move(changed));
        };
    // When parent is null or not inside a CMainFrame, projectChanged stays a default-constructed
    // function.
    return host;
}

// The parameter views' part of the context: their messages come through the router.
tagParaViewContext ParaContext(const tagViewContext& c) {
    // Fills tagParaViewContext in field order: language store, drive, group, then a registration
    // function that forwards the owner and handler to the router.
    return {&c.lan, c.machine, c.group,
            [&router = c.router](uint32_t message, QObject* owner, ParaMessageHandler handler) {
                router.Register(message, owner, std::move(handler));
            }};
}

// A monitoring view of a pane: it shows the selected drive and lets go of a drive
// before the drive goes.
template <class View> QWidget* FollowSelection(const tagViewContext& context, QWidget* parent) {
    // Connects to selection changes before the first SetMachine, so the view shows the present
    // selection at once and misses no change after it.
    auto* view = new View(&context.lan, parent);
    view->Follow(MonitorHost(context, parent));
    QObject::connect(&context.selection, &CSelectedDrive::changed, view, &View::SetMachine);
    view->SetMachine(context.selection.Current());
    return view;
}

// The control panel of an MDI child's drive, fed with the drive's messages; a download
// first saves the drive's set into the drive's folder of the project.
QWidget* BuildControlView(const tagViewContext& context, QWidget* parent) {
    // Only an MDI child carries a drive. For a pane's view this returns null, and Create then
    // shows a placeholder.
    CMachine* machine = context.machine;
    if (machine == nullptr)
        return nullptr;
    CProjectHolder& holder = context.holder;
    tagControlSetup setup;
    setup.lan = const_cast<CKSLanHandle*>(&context.lan);
    // Looks the info up on every call instead of copying it now, so later changes to the drive's
    // entry in the holder are seen.
    setup.driveInfo = [&holder, machine] { return holder.InfoOf(machine); };
    setup.programFolder = QCoreApplication::applicationDirPath();
    setup.transfer.lan = setup.lan;
    // The transfer timeout is twice the communication timeout plus 100; for example, a setting of
    // 500 gives 1100.
    setup.transfer.timeoutMs = static_cast<uint32_t>(context.settings.ComTimeOut()) * 2 + 100;
    // The backup folder sits beside the project file and is named after the drive key:
    // "/work/plant.prj" with key "Drive1" gives "/work/Drive1". It stays empty when the project
    // has no path or the holder does not know the drive.
    if (const auto info = holder.InfoOf(machine); info && !holder.ProjectPath().empty())
        setup.transfer.backupFolder =
            (std::filesystem::path(holder.ProjectPath()).parent_path() / info->strKey).string();
    auto* view = new CViewControl(*machine, std::move(setup), parent);
    // Dialogs and file picks go through CShellPrompt, so installed hooks can answer them. The file
    // picker is parented on the view.
    view->Transfer().SetPrompts(
        {CShellPrompt::RunDialog, [view](bool save, const QString& filter, const QString& suffix) {
             return CShellPrompt::PickFile(view, save, filter, suffix);
         }});
    // Registers the six message kinds that the control panel handles, with the view as owner of
    // each route.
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
    // A function-local static, built once on first use and shared by Create and HasBuilder. Lookup
    // is an exact string match, so the mixed "CFormview" and "CFormView" spellings must be used as
    // written.
    static const std::map<std::string, CViewFactory::Builder> builders = {
        {"CFormViewSelectPara",
         [](const tagViewContext& c, QWidget* parent) -> QWidget* {
             // Created through CParaViews with the parameter context, then set to the current
             // drive and tied to later selection changes.
             CFormViewSelectPara* view = CParaViews::CreateSelectPara(ParaContext(c), parent);
             view->SetMachine(c.selection.Current());
             QObject::connect(&c.selection, &CSelectedDrive::changed, view,
                              &CFormViewSelectPara::SetMachine);
             return view;
         }},
        {"CFormviewParaEdit",
         [](const tagViewContext& c, QWidget* parent) -> QWidget* {
             // The parameter editor exists only for an MDI child's drive. A null result leads
             // Create to the placeholder.
             return c.machine ? CParaViews::CreateParaEdit(ParaContext(c), parent) : nullptr;
         }},
        {"CFormviewAlarm", FollowSelection<CFormviewAlarm>},
        {"CFormviewAlarmHandle", FollowSelection<CFormviewAlarmHandle>},
        {"CFormViewControl", BuildControlView},
        {"CFormViewHistoryAlarm", FollowSelection<CFormViewHistoryAlarm>},
        {"CFormViewHistoryStatus", FollowSelection<CFormViewHistoryStatus>},
        {"CFormViewLink",
         [](const tagViewContext& c, QWidget* parent) {
             // c.machine is null for a pane; OfMachine's source then yields no counters and the
             // view shows its note.
             return CFormViewLink::OfMachine(c.lan, c.machine, parent);
         }},
        {"CFormViewRunPara", FollowSelection<CFormViewRunParam>},
        {"CFormviewOsciView", BuildOsciView},
        {"CFormviewStatus", FollowSelection<CFormviewStatus>},
        {"CFormviewUnit", FollowSelection<CFormviewUnit>},
        {"CFrameMonitorWnd",
         [](const tagViewContext& c, QWidget* parent) {
             const CProjectHolder& holder = c.holder;
             // The link source captures the holder by reference and rebuilds the link list each
             // time the window asks for it.
             return new CFrameMonitorWnd(
                 c.lan, [&holder] { return CFrameMonitorWnd::LinksOf(holder); }, parent);
         }},
        {"CLinkHealthStatus",
         [](const tagViewContext& c, QWidget* parent) {
             // Connected before the first SetMachine, as in FollowSelection.
             auto* status = new CLinkHealthStatus(c.lan, parent);
             QObject::connect(&c.selection, &CSelectedDrive::changed, status,
                              &CLinkHealthStatus::SetMachine);
             status->SetMachine(c.selection.Current());
             return status;
         }},
    };
    return builders;
}

} // namespace

// A builder returning null is treated like an unknown class. Object and accessible names default
// to the class name only when the builder left them empty, so a builder's own names are kept.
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
    // Reached for an unknown class or a null builder result; the placeholder carries the class
    // name and caption.
    return new CPlaceholderView(viewClass, caption, parent);
}

bool CViewFactory::HasBuilder(const char* viewClass) {
    // Reports only whether the table lists the class. A listed builder can still return null in
    // Create, as CFormViewControl does without a drive.
    return Builders().count(viewClass) > 0;
}
