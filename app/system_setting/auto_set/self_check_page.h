// The self-test page dialog: `SelfCheckPage` owns the dialog's SelfTestPageBloc (made on first use,
// gone with the dialog) and shows `SelfTestPage`, the framed body with the page text and the buttons
// "read" and "save".
#pragma once
#include "app/system_setting/auto_set/self_test_page_bloc.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;

namespace molv {

class InsButton;
class WidgetDialog;

class SelfTestPage : public QWidget {
    Q_OBJECT
public:
    SelfTestPage(SelfTestPageBloc* bloc, std::function<void()> onClose, QWidget* parent = nullptr);

    WidgetDialog* frame() const { return frame_; }
    QLabel* pageText() const { return text_; }
    QScrollArea* scroll() const { return scroll_; }
    InsButton* readButton() const { return read_; }
    InsButton* saveButton() const { return save_; }

private:
    void build();
    void showState();

    SelfTestPageBloc* bloc_;
    std::function<void()> onClose_;
    WidgetDialog* frame_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* text_ = nullptr;
    InsButton* read_ = nullptr;
    InsButton* save_ = nullptr;
};

class SelfCheckPage : public QWidget {
    Q_OBJECT
public:
    explicit SelfCheckPage(QWidget* parent = nullptr);

    // Shows the dialog over the navigator of context; its close icon closes it.
    static QPointer<SelfCheckPage> open(QWidget* context);

    SelfTestPageBloc* bloc();
    SelfTestPage* page() const { return page_; }

private:
    SelfTestPageBloc* bloc_ = nullptr;
    SelfTestPage* page_ = nullptr;
};

} // namespace molv
