#include "PrintDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace corvane::PrintDialogs {

namespace {

constexpr int kMaxPages = 9999;

QSpinBox* spin(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    return box;
}

}  // namespace

std::optional<Choice> Ask(const QStringList& printers, const QString& preferred) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    auto* printer = new QComboBox(&dialog);
    printer->setObjectName(QStringLiteral("printer"));
    printer->addItems(printers);
    printer->addItem(QStringLiteral("Archivo PDF"));
    printer->setCurrentIndex(std::max(0, int(printers.indexOf(preferred))));
    const auto pdfChosen = [printer, n = printers.size()] { return printer->currentIndex() >= n; };
    QSpinBox* copies = spin(&dialog, "copies", 1, 999);
    auto* all = new QRadioButton(QStringLiteral("Todas"), &dialog);
    all->setObjectName(QStringLiteral("allPages"));
    all->setChecked(true);
    auto* range = new QRadioButton(QStringLiteral("Desde"), &dialog);
    range->setObjectName(QStringLiteral("pageRange"));
    QSpinBox* from = spin(&dialog, "fromPage", 1, kMaxPages);
    QSpinBox* to = spin(&dialog, "toPage", 1, kMaxPages);
    auto* pages = new QHBoxLayout;
    pages->addWidget(all);
    pages->addWidget(range);
    pages->addWidget(from);
    pages->addWidget(new QLabel(QStringLiteral("hasta"), &dialog));
    pages->addWidget(to);
    const auto enable = [&] {
        copies->setEnabled(!pdfChosen());  // a file is written once
        from->setEnabled(range->isChecked());
        to->setEnabled(range->isChecked());
    };
    QObject::connect(printer, &QComboBox::currentIndexChanged, &dialog, enable);
    QObject::connect(range, &QRadioButton::toggled, &dialog, enable);
    // The range stays a range: the first page never after the last.
    QObject::connect(from, &QSpinBox::valueChanged, &dialog, [to](int v) { to->setValue(std::max(v, to->value())); });
    QObject::connect(to, &QSpinBox::valueChanged, &dialog, [from](int v) { from->setValue(std::min(v, from->value())); });
    enable();
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Imprimir"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Impresora:"), printer);
    form->addRow(QStringLiteral("Copias:"), copies);
    form->addRow(QString::fromUtf8("Páginas:"), pages);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    Choice choice;
    if (!pdfChosen()) {
        choice.printer = printer->currentText();
        choice.copies = copies->value();
    }
    if (range->isChecked()) {
        choice.fromPage = from->value();
        choice.toPage = to->value();
    }
    return choice;
}

void Preview(const QString& title, QPrinter& printer, const std::function<void(QPrinter*)>& paint,
             const std::function<bool(QPageLayout::Orientation)>& print) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(title);
    dialog.setSizeGripEnabled(true);
    auto* view = new QPrintPreviewWidget(&printer, &dialog);
    QObject::connect(view, &QPrintPreviewWidget::paintRequested, &dialog, paint);
    auto* bar = new QToolBar(&dialog);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto icon = [&](QStyle::StandardPixmap which) { return dialog.style()->standardIcon(which); };
    const auto add = [&](const char* name, const QString& text, const QIcon& image, auto&& slot) {
        QAction* action = bar->addAction(image, text);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, &dialog, slot);
        return action;
    };
    add("print", QString::fromUtf8("Imprimir…"), QIcon(QStringLiteral(":/ribbon/PrintMenu.png")), [&] {
        if (print(printer.pageLayout().orientation())) dialog.accept();
    });
    bar->addSeparator();
    auto* page = spin(&dialog, "page", 1, 1);
    auto* of = new QLabel(&dialog);
    const auto showPage = [view, page, of] {
        const QSignalBlocker quiet(page);
        page->setMaximum(std::max(1, view->pageCount()));
        page->setValue(view->currentPage());
        of->setText(QStringLiteral(" de %1 ").arg(view->pageCount()));
    };
    add("firstPage", QString::fromUtf8("Primera"), icon(QStyle::SP_MediaSkipBackward), [view] { view->setCurrentPage(1); });
    add("previousPage", QStringLiteral("Anterior"), icon(QStyle::SP_ArrowBack),
        [view] { view->setCurrentPage(view->currentPage() - 1); });
    bar->addWidget(page);
    bar->addWidget(of);
    add("nextPage", QStringLiteral("Siguiente"), icon(QStyle::SP_ArrowForward),
        [view] { view->setCurrentPage(view->currentPage() + 1); });
    add("lastPage", QString::fromUtf8("Última"), icon(QStyle::SP_MediaSkipForward),
        [view] { view->setCurrentPage(view->pageCount()); });
    QObject::connect(page, &QSpinBox::valueChanged, view, &QPrintPreviewWidget::setCurrentPage);
    QObject::connect(view, &QPrintPreviewWidget::previewChanged, &dialog, showPage);
    bar->addSeparator();
    const QIcon none;
    add("fitWidth", QStringLiteral("Ajustar al ancho"), none, [view] { view->fitToWidth(); });
    add("fitPage", QString::fromUtf8("Página completa"), none, [view] { view->fitInView(); });
    add("zoomIn", QStringLiteral("Acercar"), none, [view] { view->zoomIn(); });
    add("zoomOut", QStringLiteral("Alejar"), none, [view] { view->zoomOut(); });
    bar->addSeparator();
    add("portrait", QStringLiteral("Vertical"), none, [view] { view->setPortraitOrientation(); });
    add("landscape", QStringLiteral("Horizontal"), none, [view] { view->setLandscapeOrientation(); });
    bar->addSeparator();
    add("close", QStringLiteral("Cerrar"), icon(QStyle::SP_DialogCloseButton), [&] { dialog.reject(); });
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    dialog.resize(800, 900);
    view->fitToWidth();
    dialog.exec();
}

}  // namespace corvane::PrintDialogs
