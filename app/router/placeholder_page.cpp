/*
 * Shows one centred, wrapped text and keeps its key rather than the translated words, so that a
 * locale change can look it up again.
 */
#include "app/router/placeholder_page.h"

#include "platform/core/translator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace molv {

PlaceholderPage::PlaceholderPage(QString textKey, QWidget* parent) : QWidget(parent), textKey_(std::move(textKey)) {
    setObjectName(QStringLiteral("placeholderPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    layout->addWidget(label_);
    connect(&Translator::instance(), &Translator::localeChanged, this, &PlaceholderPage::retranslate);
    // The signal reports later changes only, so the first text is set here, once label_ exists.
    retranslate();
}

QString PlaceholderPage::text() const {
    return label_->text();
}

void PlaceholderPage::retranslate() {
    label_->setText(molv::tr(textKey_));
}

} // namespace molv
