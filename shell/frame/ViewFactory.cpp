#include "ViewFactory.h"

#include "FormViewSelectPara.h"
#include "Machine.h"
#include "MessageRouter.h"
#include "ParaViews.h"
#include "PlaceholderView.h"
#include "SelectedDrive.h"

#include <map>
#include <string>

namespace {

// The parameter views' part of the context: their messages come through the router.
tagParaViewContext ParaContext(const tagViewContext& c) {
    return {&c.lan, c.machine, c.group,
            [&router = c.router](uint32_t message, QObject* owner, ParaMessageHandler handler) {
                router.Register(message, owner, std::move(handler));
            }};
}

// View class → builder. Keep one entry per view class, in alphabetical order.
const std::map<std::string, CViewFactory::Builder>& Builders() {
    static const std::map<std::string, CViewFactory::Builder> builders = {
        {"CFormViewSelectPara",
         [](const tagViewContext& c, QWidget* parent) -> QWidget* {
             CFormViewSelectPara* view = CParaViews::CreateSelectPara(ParaContext(c), parent);
             view->SetMachine(c.selection.Current());
             QObject::connect(&c.selection, &CSelectedDrive::changed, view,
                              &CFormViewSelectPara::SetMachine);
             return view;
         }},
        {"CFormviewParaEdit",
         [](const tagViewContext& c, QWidget* parent) -> QWidget* {
             return c.machine ? CParaViews::CreateParaEdit(ParaContext(c), parent) : nullptr;
         }},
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
