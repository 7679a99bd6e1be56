#include "ViewFactory.h"

#include "PlaceholderView.h"

#include <map>
#include <string>

namespace {

// View class → builder. Keep one entry per view class, in alphabetical order.
const std::map<std::string, CViewFactory::Builder>& Builders() {
    static const std::map<std::string, CViewFactory::Builder> builders = {};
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
