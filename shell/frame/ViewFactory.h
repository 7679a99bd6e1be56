#pragma once

#include <QString>

#include <functional>

class CKSLanHandle;
class CMachine;
class CMessageRouter;
class CProjectHolder;
class CSelectedDrive;
class CSettingStore;
class QWidget;

// What the frame hands a view it opens: the stores, the message routes (a view registers
// for the machine messages it shows, with itself as owner), and either the drive of its
// MDI child or, for a pane's view, the selection it follows.
struct tagViewContext {
    const CKSLanHandle& lan;
    CSettingStore& settings;
    CMessageRouter& router;
    CProjectHolder& holder;
    CSelectedDrive& selection;
    CMachine* machine = nullptr; // the MDI child's drive; null for a pane's view
    int kind = -1;               // the project tree item that opened it (CProjectView)
    int group = -1;              // the parameter group of a group item
};

// Builds the window of a view class. Each view library adds its builder to the table in
// ViewFactory.cpp; a class without one gets a placeholder with its name and caption.
class CViewFactory {
public:
    using Builder = std::function<QWidget*(const tagViewContext& context, QWidget* parent)>;

    static QWidget* Create(const char* viewClass, const tagViewContext& context,
                           const QString& caption, QWidget* parent = nullptr);
    static bool HasBuilder(const char* viewClass);
};
