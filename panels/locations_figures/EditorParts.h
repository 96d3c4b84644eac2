#pragma once
// The pieces the location and figure dialogs are built of, placed in twips: captions,
// small buttons with an image, the blue bands that head each part, and the footer with
// "&Aceptar" and "&Cancelar".
#include <QString>
#include <QStringList>
#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace corvane {
class Variant;
}

namespace transport::editor {

// A value of the grid or of a list as a whole number; text that is no number reads as 0.
int32_t number(const corvane::Variant& v);
void place(QWidget* w, int x, int y, int width, int height);
// The dialog's font and white background.
void style(QWidget* dialog);
QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int width);
// A button with an image, "..." where the image is missing.
QToolButton* button(QWidget* parent, const char* name, const QString& tip, const QString& icon, int x, int y);
QFrame* band(QWidget* parent, const char* name, const QString& caption, const QString& icon, int y, int width);

struct Footer {
    QFrame* frame;
    QPushButton* ok;
    QPushButton* cancel;
};
// The footer across the dialog's foot, its buttons at the right.
Footer footer(QWidget* parent, int y, int width, int height, int buttonsTop);

// What every box, list, date and check box of the dialog holds, in a fixed order: two
// readings differ once the clerk typed or chose anything in between.
QStringList typedValues(const QWidget* dialog);

}  // namespace transport::editor
