#include "ViewFactory.h"

#include "FormViewFrameOsci.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "PlaceholderView.h"
#include "ProjectCommands.h"

#include <QApplication>

#include <map>
#include <string>

namespace {

// The main frame whose messages the context's router dispatches.
CMainFrame* FrameOf(const tagViewContext& context) {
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
    for (uint32_t message : {WM_MACHINE_WRITE_DONE, WM_MACHINE_LINK_STATE})
        context.router.Register(message, view, [view](uint32_t m, uintptr_t w, intptr_t l) {
            view->OnMachineMessage(m, w, l);
        });
    if (CMainFrame* frame = FrameOf(context)) {
        view->SetSamplingHook([frame](bool sampling) { frame->SetSampling(sampling); });
        QObject::connect(&frame->Commands(), &CProjectCommands::closeDriveViews, view,
                         &CFormViewFrameOsci::OnDriveLeaving);
    }
    return view;
}

// View class → builder. Keep one entry per view class, in alphabetical order.
const std::map<std::string, CViewFactory::Builder>& Builders() {
    static const std::map<std::string, CViewFactory::Builder> builders = {
        {"CFormviewOsciView", &BuildOsciView},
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
