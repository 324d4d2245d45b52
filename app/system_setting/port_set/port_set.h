// The port settings page (menu entry "portSet"): one titled section per enabled connection kind,
// each with its form and its "setting"/"read" row, and the certificate panel in the Wi-Fi
// section. A thin view over PortSetState; kept alive while the shell shows other pages. It draws
// the sections again only when which of them show changes (or the language or scale does); the
// forms and the certificate panel update themselves in place.
#pragma once
#include "app/system_setting/port_set/port_set_state.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace molv {

class CertificateDownload;
class DynamicFormScreen;
class InsButtonGroup;
class Panel;

class PortSet : public QWidget {
    Q_OBJECT
public:
    explicit PortSet(QWidget* parent = nullptr);

    PortSetState* state() const { return state_; }
    // The parts now shown, by module key (null when the section is not shown).
    Panel* section(const QString& key) const;
    DynamicFormScreen* form(const QString& key) const;
    InsButtonGroup* buttonRow(const QString& key) const;
    CertificateDownload* certificatePanel() const;

private:
    // What the drawn sections depend on; the same key draws the same sections.
    QString structureKey() const;
    // Redraws when the structure differs from the drawn one.
    void redrawIfChanged();
    void redraw();
    QList<QWidget*> makeButtons(const QString& key);
    void refillRow(const QString& key);

    PortSetState* state_;
    QVBoxLayout* layout_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> content_;
    QHash<QString, QPointer<Panel>> sections_;
    QHash<QString, QPointer<DynamicFormScreen>> forms_;
    QHash<QString, QPointer<InsButtonGroup>> rows_;
    QPointer<CertificateDownload> certificate_;
    QString drawnKey_;
};

} // namespace molv
