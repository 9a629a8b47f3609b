#include "app/RunStatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace velloran::app {

RunStatus::RunStatus(QWidget* parent)
    : QWidget(parent),
      m_label(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), this)) {
    m_bar->setFixedWidth(220);
    m_bar->setTextVisible(true);
    m_bar->setFormat(QStringLiteral("%v of %m"));
    m_cancel->setToolTip(QStringLiteral("Stops the run (Esc)."));
    // Esc cancels only while a cancellable run is shown, and keeps its other uses
    // otherwise. It does not depend on which of the program's windows the system
    // calls active: the browser's own windows may take that at any time.
    m_escape->setContext(Qt::ApplicationShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, m_cancel, &QPushButton::click);
    m_cancel->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &RunStatus::cancelRequested);
    m_bar->hide();
    m_cancel->hide();
}

void RunStatus::begin(const QString& text, bool cancellable) {
    m_label->setText(text);
    m_bar->setRange(0, 0);
    m_bar->show();
    m_cancel->setVisible(cancellable);
    m_cancel->setEnabled(cancellable);
    m_escape->setEnabled(cancellable);
}

void RunStatus::progress(int done, int total, const QString& current) {
    m_bar->setRange(0, total);
    m_bar->setValue(done);
    m_label->setText(current.isEmpty() ? QString() : QStringLiteral("Documenting %1").arg(current));
}

void RunStatus::end(const QString& text) {
    m_label->setText(text);
    m_bar->hide();
    m_cancel->hide();
    m_escape->setEnabled(false);
}

}  // namespace velloran::app
