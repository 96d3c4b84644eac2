/*
 * Builds the widgets the location and figure dialogs are made of. Each widget is created as a
 * child of the given parent, so Qt deletes it with the dialog, and is positioned by place, which
 * converts twip coordinates to pixels with Px. label, button, band and footer return what they
 * built so the caller can connect or keep it. typedValues reads back every input's current
 * content, and number reduces a grid or list value to an integer.
 */
#include "EditorParts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "EditedBox.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "Twips.h"

namespace transport::editor {

using corvane::Variant;

namespace {
constexpr long kTitleColor = 15849921;
constexpr long kTitleTextColor = 0x793F0F;
}  // namespace

// The value is resolved by the engine first. A string is parsed, and a failed parse gives 0; the
// double is cut toward zero, so "12.9" gives 12. Any other type goes through toLong.
int32_t number(const Variant& v) {
    const Variant n = Engine()->getValue(v);
    double d = 0;
    if (n.type() == corvane::VarType::String) return corvane::ParseNumber(n.toString(), &d) ? int32_t(d) : 0;
    return n.toLong();
}

void place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(Px(x), Px(y), Px(width), Px(height)); }

void style(QWidget* dialog) {
    QFont f = dialog->font();
    f.setFamilies({"Segoe UI", "DejaVu Sans"});
    f.setPointSizeF(8.25);
    dialog->setFont(f);
    dialog->setAutoFillBackground(true);
    SetBackColor(dialog, 0xFFFFFF);
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int width) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    // The caption sits 30 twips below the given y and is 255 twips tall, so a label can take the
    // same y as the box beside it.
    place(l, x, y + 30, width, 255);
    return l;
}

QToolButton* button(QWidget* parent, const char* name, const QString& tip, const QString& icon, int x, int y) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(QIcon(icon));
    // An image that fails to load leaves the icon null.
    if (b->icon().isNull()) b->setText("...");
    place(b, x, y, 345, 315);
    return b;
}

QFrame* band(QWidget* parent, const char* name, const QString& caption, const QString& icon, int y, int width) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setAutoFillBackground(true);
    SetBackColor(f, kTitleColor);
    // A strip from x 0, 375 twips tall. It holds a 255-twip image at (120, 60) and a 4000-twip
    // caption from x 480. The caption's colour is set by style sheet, so the palette does not
    // override it.
    place(f, 0, y, width, 375);
    auto* img = new QLabel(f);
    img->setPixmap(QIcon(icon).pixmap(Px(255)));
    place(img, 120, 60, 255, 255);
    auto* text = new QLabel(caption, f);
    QFont bold = text->font();
    bold.setBold(true);
    bold.setPointSizeF(10);
    text->setFont(bold);
    text->setStyleSheet(QString("color: %1;").arg(OleColor(kTitleTextColor).name()));
    place(text, 480, 45, 4000, 285);
    return f;
}

Footer footer(QWidget* parent, int y, int width, int height, int buttonsTop) {
    auto* frame = new QFrame(parent);
    frame->setObjectName("picFooter");
    frame->setAutoFillBackground(true);
    SetBackColor(frame, kTitleColor);
    place(frame, 0, y, width, height);
    auto* ok = new QPushButton("&Aceptar", frame);
    ok->setObjectName("cmdOK");
    // Both buttons are measured from the right edge. With a width of 9000, OK sits at 9000 − 2430
    // − 180 = 6390 and ends at 7605; Cancel sits at 9000 − 1215 − 120 = 7665, leaving a 60-twip
    // gap.
    place(ok, width - 2 * 1215 - 180, buttonsTop, 1215, 375);
    auto* cancel = new QPushButton("&Cancelar", frame);
    cancel->setObjectName("cmdCancel");
    place(cancel, width - 1215 - 120, buttonsTop, 1215, 375);
    // Enter in a box of the dialog neither closes it nor opens another editor: no button of
    // the dialog is its default (a dialog shown makes its first such button the default).
    for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
    // "Aceptar" takes the box being edited first, as leaving it would, in one click.
    corvane::TakesEditedBoxFirst(ok);
    return {frame, ok, cancel};
}

QStringList typedValues(const QWidget* dialog) {
    QStringList out;
    // A list's or a date's own text box is among the boxes as well.
    for (const QLineEdit* box : dialog->findChildren<QLineEdit*>()) out << box->text();
    for (const QComboBox* list : dialog->findChildren<QComboBox*>()) out << list->currentText();
    // Dates are kept as ISO text so two readings compare as plain strings.
    for (const QDateTimeEdit* date : dialog->findChildren<QDateTimeEdit*>()) out << date->dateTime().toString(Qt::ISODate);
    // Only checkable buttons count, so the footer's push buttons add nothing.
    for (const QAbstractButton* check : dialog->findChildren<QAbstractButton*>())
        if (check->isCheckable()) out << (check->isChecked() ? "1" : "0");
    return out;
}

}  // namespace transport::editor
