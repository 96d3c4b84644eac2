// The goods dialog's window: its fields, bands, tabs and buttons, and the events that
// run its procedures (frmMercanciaLoad.cpp, frmMercanciaWeight.cpp, frmMercanciaGrids.cpp).
#include "frmMercancia.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "FirstShow.h"
#include "PanelHelpers.h"
#include "Twips.h"
#include "UnboundGrid.h"

namespace transport {

namespace {

// The dialog most recently constructed, which Current() returns; the destructor clears it only
// while it still points at that dialog.
frmMercancia* g_current = nullptr;

// Converts a UTF-8 literal so accented captions and tips such as "Descripción" or "Guías" keep
// their letters.
QString u(const char* s) { return QString::fromUtf8(s); }

// Builds a fixed-height coloured strip with a bold caption, placed by hand rather than by a
// layout; build() uses it for the "General" and "Diversos" headings.
QFrame* titleBand(QWidget* parent, const char* caption) {
    auto* band = new QFrame(parent);
    // The style sheet below selects this frame by object name because QLabel derives from QFrame,
    // so a plain QFrame selector would also paint the caption label.
    band->setObjectName(QString("band") + caption);
    band->setAutoFillBackground(true);
    band->setStyleSheet("QFrame#" + band->objectName() + " { background-color: rgb(193, 217, 241); }");
    band->setFixedHeight(Px(375));
    auto* label = new QLabel(u(caption), band);
    label->setStyleSheet("color: rgb(15, 63, 121);");
    QFont f("Segoe UI", 12);
    f.setBold(true);
    label->setFont(f);
    // The label is moved by hand and not managed by a layout, so adjustSize() is what gives it the
    // size of its text; without it the caption could be clipped.
    label->move(Px(120), Px(30));
    label->adjustSize();
    return band;
}

}  // namespace

// Registers itself as the current dialog, then builds every widget before the loops that follow,
// because those loops dereference boxes that build() creates.
frmMercancia::frmMercancia(QWidget* parent) : QDialog(parent), QuietDestruction(this) {
    g_current = this;
    setObjectName("frmMercancia");
    setWindowTitle("Mercancia");
    // A fixed-size dialog with a title and close button only, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Children that set no font of their own inherit this one; the band captions override it with
    // a 12-point bold font.
    setFont(QFont("Segoe UI", 8));
    build();
    // The SAT attribute each box feeds, by which its value is read (SatFields.h).
    const QPair<QLineEdit*, const char*> fields[] = {
        {txtCantidad, "Cantidad"},   {txtPesoEnKg, "PesoEnKg"}, {txtValorMercancia, "ValorMercancia"},
        {txtPesoBruto, "PesoBruto"}, {txtPesoNeto, "PesoNeto"}, {txtNumPiezas, "NumPiezas"},
        {txtDescripcion, "Descripcion"}, {txtClaveSTCC, "ClaveSTCC"}, {txtDescripEmbalaje, "DescripEmbalaje"},
        {txtUUIDComercioExt, "UUIDComercioExt"}};
    // A dynamic property on each box, read back by its name elsewhere.
    for (const auto& [box, field] : fields) box->setProperty("DataField", field);
    // The text boxes' names in the messages about their values, which the SAT type of their
    // field judges on "Aceptar" (a pasted text is never cut or dropped as it is typed).
    txtDescripcion->setAccessibleName(u("Descripción"));
    // Only these four boxes are given accessible names here.
    txtClaveSTCC->setAccessibleName(u("Clave STCC"));
    txtDescripEmbalaje->setAccessibleName(u("Descripción del embalaje"));
    txtUUIDComercioExt->setAccessibleName(u("UUID de comercio exterior"));
    // ShowTransportIcons() starts its row from width(), so this fixed width decides where the
    // icons land.
    setFixedSize(Px(9675), Px(6945));
}

// Clearing only when this is the registered dialog keeps a newer dialog's registration when an
// older one is destroyed.
frmMercancia::~frmMercancia() {
    if (g_current == this) g_current = nullptr;
}

frmMercancia* frmMercancia::Current() { return g_current; }

// Lays the window out top to bottom as band, main fields, band, tabs and footer, then sets the
// mandatory colour and connects the events. Every widget that a connection or the colour loop uses
// must exist before those steps.
void frmMercancia::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The gap between the five stacked parts.
    outer->setSpacing(Px(60));

    // band_ is kept because the transport icons are its children and ShowTransportIcons() moves
    // them within it.
    band_ = titleBand(this, "General");
    // Each entry names the member pointer to fill, its object name and its icon; the loop below
    // creates the labels through these pointers.
    const struct {
        QLabel** img;
        const char* name;
        QIcon icon;
    } icons[] = {
        {&imgInternacional, "imgInternacional", QIcon(":/ribbon/Zone.png")},
        {&imgInternacionalEntrada, "imgInternacionalEntrada", style()->standardIcon(QStyle::SP_ArrowRight)},
        {&imgInternacionalSalida, "imgInternacionalSalida", style()->standardIcon(QStyle::SP_ArrowLeft)},
        {&imgAutotransporte, "imgAutotransporte", QIcon(":/ribbon/Autotransporte.png")},
        {&imgMaritimo, "imgMaritimo", QIcon(":/ribbon/TransporteMaritimo.png")},
        {&imgAereo, "imgAereo", QIcon(":/ribbon/TransporteAereo.png")},
        {&imgFerroviario, "imgFerroviario", QIcon(":/ribbon/TransporteFerroviario.png")},
    };
    // Each icon label starts hidden, Px(60) from the band's top and Px(240) square;
    // ShowTransportIcons() decides which show and where.
    for (const auto& i : icons) {
        *i.img = new QLabel(band_);
        (*i.img)->setObjectName(i.name);
        (*i.img)->setPixmap(i.icon.pixmap(Px(240), Px(240)));
        (*i.img)->setGeometry(0, Px(60), Px(240), Px(240));
        (*i.img)->hide();
    }
    outer->addWidget(band_);

    // Main fields: two columns of caption, box and button.
    auto* main = new QGridLayout;
    main->setContentsMargins(Px(120), 0, Px(120), 0);
    main->setHorizontalSpacing(Px(90));
    main->setVerticalSpacing(Px(45));
    // The tip may be null here, unlike in the edit helper of buildTabs().
    const auto edit = [this](const char* name, const char* tip) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (tip) e->setToolTip(u(tip));
        return e;
    };
    // A square button; its tip defaults to "Abrir". The find and edit buttons replace the "..."
    // text with an icon.
    const auto keyButton = [this](const char* name, const char* tip = "Abrir") {
        auto* b = new QPushButton("...", this);
        b->setObjectName(name);
        b->setToolTip(u(tip));
        b->setFixedSize(Px(315), Px(315));
        return b;
    };
    const auto caption = [this](const char* text) { return new QLabel(u(text), this); };
    // The box takes a stretch of 1, so it fills the cell while the button and the optional
    // trailing widget keep their own sizes.
    const auto withButton = [this](QWidget* box, QWidget* button, QWidget* after = nullptr) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Px(30));
        h->addWidget(box, 1);
        if (button) h->addWidget(button);
        if (after) h->addWidget(after);
        return w;
    };

    txtCantidad = edit("txtCantidad", "Requerido. Para expresar la cantidad total de los bienes y/o mercancías que se "
                                      "trasladan a través de los distintos medios de transporte.");
    txtProductKey = edit("txtProductKey", "Clave de producto");
    cmdFindProduct = keyButton("cmdFindProduct", "Buscar producto");
    cmdFindProduct->setIcon(QIcon(":/ribbon/Find.png"));
    // Clearing the "..." text leaves only the icon on the square button.
    cmdFindProduct->setText(QString());
    txtDescripcion = edit("txtDescripcion", "Requerido. Para detallar las características de los bienes y/o mercancías "
                                            "que se trasladan en los distintos medios de transporte.");
    cmdEditProduct = keyButton("cmdEditProduct", "Editar producto");
    cmdEditProduct->setIcon(QIcon(":/ribbon/Open.png"));
    cmdEditProduct->setText(QString());
    txtBienesTransp = edit("txtBienesTransp", "Requerido. Para registrar la clave de producto de los bienes y/o "
                                              "mercancías que se trasladan en los distintos medios de transporte.");
    cmdClaveProdServ = keyButton("cmdClaveProdServ");
    txtClaveUnidad = edit("txtClaveUnidad",
                          "Requerido. Para registrar la clave de la unidad de medida estandarizada aplicable para la "
                          "cantidad de los bienes y/o mercancías que se trasladan en los distintos medios de transporte. "
                          "La unidad debe corresponder con la descripción de los bienes y/o mercancías registrados.");
    cmdClaveUnidad = keyButton("cmdClaveUnidad");
    txtPesoEnKg = edit("txtPesoEnKg", "Requerido. Para indicar en kilogramos el peso estimado de los bienes y/o "
                                      "mercancías que se trasladan en los distintos medios de transporte.");
    txtValorMercancia = edit("txtValorMercancia",
                             "Requerido en transporte aéreo. Para expresar el monto del valor de los bienes y/o "
                             "mercancías que se trasladan en los distintos medios de transporte, de acuerdo al valor "
                             "mercado, al valor pactado en la contraprestación o bien al valor estimado que determine el "
                             "contribuyente. Solo se escribe en el CFDI cuando la carta porte es de transporte "
                             "aéreo.");
    // The currency list is not editable, unlike cboUnidad below.
    cboMoneda = new QComboBox(this);
    cboMoneda->setObjectName("cboMoneda");
    cboMoneda->setToolTip(u("Debe de existir cuando hay un \"valor mercancía\". Solo se escribe en el CFDI cuando la "
                            "carta porte es de transporte aéreo."));
    cboUnidad = new QComboBox(this);
    cboUnidad->setObjectName("cboUnidad");
    cboUnidad->setEditable(true);
    txtClaveSTCC = edit("txtClaveSTCC", "Clave \"Standard Transportation Commodity Code\". Aplica para transporte "
                                        "ferroviario. Clave de 6 a 7 caracteres numéricos.");

    // Columns 0 and 2 hold captions and columns 1 and 3 hold fields; only "Producto" spans columns
    // 1 to 3.
    main->addWidget(caption("Cantidad"), 0, 0);
    main->addWidget(txtCantidad, 0, 1);
    main->addWidget(caption("Clave producto"), 0, 2);
    main->addWidget(withButton(txtProductKey, cmdFindProduct), 0, 3);
    main->addWidget(caption("Producto"), 1, 0);
    main->addWidget(withButton(txtDescripcion, cmdEditProduct), 1, 1, 1, 3);
    main->addWidget(caption("Clave Prod/Serv"), 2, 0);
    main->addWidget(withButton(txtBienesTransp, cmdClaveProdServ), 2, 1);
    main->addWidget(caption("Clave Unidad"), 2, 2);
    main->addWidget(withButton(txtClaveUnidad, cmdClaveUnidad), 2, 3);
    main->addWidget(caption("Peso"), 3, 0);
    main->addWidget(withButton(txtPesoEnKg, nullptr, caption("Kg")), 3, 1);
    main->addWidget(caption("Valor mercancía"), 3, 2);
    main->addWidget(txtValorMercancia, 3, 3);
    main->addWidget(caption("Moneda"), 4, 0);
    main->addWidget(cboMoneda, 4, 1);
    main->addWidget(caption("Unidad"), 4, 2);
    main->addWidget(cboUnidad, 4, 3);
    main->addWidget(caption("Clave STCC"), 5, 0);
    main->addWidget(txtClaveSTCC, 5, 1);
    // Only the field columns stretch, so the captions keep their natural width.
    main->setColumnStretch(1, 1);
    main->setColumnStretch(3, 1);
    outer->addLayout(main);

    // This second band is not kept: no icon sits on it.
    outer->addWidget(titleBand(this, "Diversos"));
    SSTab = new QTabWidget(this);
    SSTab->setObjectName("SSTab");
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(Px(120), 0, Px(120), 0);
    tabs->addWidget(SSTab);
    // A stretch of 1 gives the tabs all the height the fixed-height bands, fields and footer
    // leave.
    outer->addLayout(tabs, 1);
    // It must run here, because the colour loop and the connections below use the tab widgets it
    // creates, such as cboMaterialPeligroso and txtEmbalaje.
    buildTabs();

    // The footer's style sheet also selects by object name, so its buttons keep their own look.
    footer_ = new QFrame(this);
    footer_->setObjectName("footer");
    footer_->setStyleSheet("QFrame#footer { background-color: rgb(176, 215, 240); border: 1px solid rgb(153, 153, 153); }");
    footer_->setFixedHeight(Px(600));
    auto* buttons = new QHBoxLayout(footer_);
    buttons->setContentsMargins(Px(120), Px(90), Px(120), Px(90));
    buttons->addStretch();
    cmdOK = new QPushButton("&Aceptar", footer_);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setFixedSize(Px(1155), Px(345));
    cmdCancel = new QPushButton("&Cancelar", footer_);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setFixedSize(Px(1155), Px(345));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addWidget(footer_);

    // Paints these twelve widgets with MandatoryColor, some in the main fields and the rest on the
    // tabs.
    for (QWidget* w : {static_cast<QWidget*>(txtCantidad), static_cast<QWidget*>(txtDescripcion),
                       static_cast<QWidget*>(txtBienesTransp), static_cast<QWidget*>(txtClaveUnidad),
                       static_cast<QWidget*>(txtPesoEnKg), static_cast<QWidget*>(cboMaterialPeligroso),
                       static_cast<QWidget*>(txtCveMaterialPeligroso), static_cast<QWidget*>(txtEmbalaje),
                       static_cast<QWidget*>(txtFraccionArancelaria), static_cast<QWidget*>(txtUnidadPesoMerc),
                       static_cast<QWidget*>(txtPesoBruto), static_cast<QWidget*>(txtPesoNeto)})
        SetBackColor(w, MandatoryColor);

    // Events.
    connect(txtBienesTransp, &QLineEdit::textChanged, this, [this] { ShowHideControls(); });
    // editingFinished fires on Enter and on losing focus with the text changed; each key box hands
    // its typed text to its own TakeTyped procedure with false.
    connect(txtBienesTransp, &QLineEdit::editingFinished, this, [this] { TakeTypedClaveProdServ(false); });
    connect(txtClaveUnidad, &QLineEdit::editingFinished, this, [this] { TakeTypedClaveUnidad(false); });
    connect(txtCveMaterialPeligroso, &QLineEdit::editingFinished, this, [this] { TakeTypedCveMaterialPeligroso(false); });
    connect(txtEmbalaje, &QLineEdit::editingFinished, this, [this] { TakeTypedEmbalaje(false); });
    connect(txtUnidadPesoMerc, &QLineEdit::editingFinished, this, [this] { TakeTypedUnidadPesoMerc(false); });
    connect(txtFraccionArancelaria, &QLineEdit::editingFinished, this, [this] { TakeTypedFraccionArancelaria(false); });
    // Any change of the hazardous-material choice, by the user or by code, refreshes what that tab
    // shows.
    connect(cboMaterialPeligroso, &QComboBox::currentIndexChanged, this, [this] { ShowHideMaterialPeligroso(); });
    // Clicking the hazardous-material tab refreshes it as well, even when the choice did not
    // change.
    connect(SSTab, &QTabWidget::tabBarClicked, this, [this](int tab) {
        if (tab == TabMaterialPeligroso) ShowHideMaterialPeligroso();
    });
    // activated fires only when the user picks an item, so setting the index from code does not
    // run UnidadChosen().
    connect(cboUnidad, &QComboBox::activated, this, [this] { UnidadChosen(); });
    // textChanged fires on every keystroke and also when code sets the text.
    connect(txtCantidad, &QLineEdit::textChanged, this, [this] { CantidadChanged(); });
    // The weight and value boxes report losing focus through eventFilter() instead of a signal.
    txtPesoEnKg->installEventFilter(this);
    txtValorMercancia->installEventFilter(this);
    connect(cmdClaveProdServ, &QPushButton::clicked, this, [this] { ChooseClaveProdServ(); });
    connect(cmdClaveUnidad, &QPushButton::clicked, this, [this] { ChooseClaveUnidad(); });
    connect(cmdCveMaterialPeligroso, &QPushButton::clicked, this, [this] { ChooseCveMaterialPeligroso(); });
    connect(cmdEmbalaje, &QPushButton::clicked, this, [this] { ChooseEmbalaje(); });
    connect(cmdFraccionArancelaria, &QPushButton::clicked, this, [this] { ChooseFraccionArancelaria(); });
    connect(cmdUnidadPesoMerc, &QPushButton::clicked, this, [this] { ChooseUnidadPesoMerc(); });
    connect(cmdFindProduct, &QPushButton::clicked, this, [this] { FindProduct(); });
    connect(cmdEditProduct, &QPushButton::clicked, this, [this] { EditProduct(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Accept(); });
    // Cancel only hides the dialog, so the dialog and its fields remain after it closes.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
}

// The grids are built first because three of them become pages or parts of pages. The tabs are
// added in a fixed order, so their indices are those in the comments below. It returns SSTab,
// which build() does not use.
QWidget* frmMercancia::buildTabs() {
    buildGrids();
    // The page has no parent until addTab() reparents it into SSTab.
    const auto page = [this] {
        auto* w = new QWidget;
        w->setAutoFillBackground(true);
        return w;
    };
    // Unlike the helper in build(), this one sets the tip without a null test, so every caller
    // passes text, or "" for the dimension boxes.
    const auto edit = [this](const char* name, const char* tip) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setToolTip(u(tip));
        return e;
    };
    const auto keyButton = [this](const char* name) {
        auto* b = new QPushButton("...", this);
        b->setObjectName(name);
        b->setToolTip("Abrir");
        b->setFixedSize(Px(315), Px(315));
        return b;
    };
    // A row of a tab's grid: caption, box, and the button or unit after it; the caption
    // and the button are shown and hidden with the box.
    const auto row = [this](QGridLayout* g, int r, const char* text, QWidget* box, QWidget* after = nullptr,
                            int boxWidth = 0) {
        // The label goes in column 0, the box in column 1 and the trailing widget in column 2.
        auto* label = new QLabel(u(text), this);
        g->addWidget(label, r, 0);
        // A nonzero boxWidth fixes the box's width and keeps it left-aligned; zero lets it stretch
        // across column 1.
        if (boxWidth) {
            box->setFixedWidth(boxWidth);
            g->addWidget(box, r, 1, Qt::AlignLeft);
        } else {
            g->addWidget(box, r, 1);
        }
        if (after) g->addWidget(after, r, 2);
        // Registering a box again would replace its earlier companions.
        companions_[box] = after ? QList<QWidget*>{label, after} : QList<QWidget*>{label};
    };
    // Each page uses the same margins and spacing.
    const auto grid = [](QWidget* w) {
        auto* g = new QGridLayout(w);
        g->setContentsMargins(Px(120), Px(120), Px(120), Px(120));
        g->setHorizontalSpacing(Px(90));
        g->setVerticalSpacing(Px(60));
        return g;
    };

    // 0 and 1: the quantities carried and the guides.
    SSTab->addTab(jgdCantidadTransportada, "Cantidad transportada");
    SSTab->addTab(jgdGuias, u("Guías de identificación"));

    // 2: hazardous material.
    QWidget* peligroso = page();
    cboMaterialPeligroso = new QComboBox(this);
    cboMaterialPeligroso->setObjectName("cboMaterialPeligroso");
    cboMaterialPeligroso->setToolTip(u("Requerido. Para precisar que los bienes y/o mercancías que se trasladan son "
                                       "considerados o clasificados como material peligroso."));
    txtCveMaterialPeligroso = edit("txtCveMaterialPeligroso", "Requerido. Para indicar la clave del tipo de material "
                                                              "peligroso que se transporta de acuerdo a la NOM-002-SCT/2011.");
    cmdCveMaterialPeligroso = keyButton("cmdCveMaterialPeligroso");
    txtEmbalaje = edit("txtEmbalaje", "Requerido. Para precisar la clave del tipo de embalaje que se requiere para "
                                      "transportar el material o residuo peligroso.");
    cmdEmbalaje = keyButton("cmdEmbalaje");
    txtDescripEmbalaje = edit("txtDescripEmbalaje",
                              "Opcional. Para expresar la descripción del embalaje de los bienes y/o mercancías que se "
                              "trasladan y que se consideran material o residuo peligroso.");
    {
        QGridLayout* g = grid(peligroso);
        // The combo box is fixed at Px(1200) and does not stretch with the page.
        row(g, 0, "Material peligroso", cboMaterialPeligroso, nullptr, Px(1200));
        row(g, 1, "Clave mat. peligroso", txtCveMaterialPeligroso, cmdCveMaterialPeligroso);
        row(g, 2, "Tipo embalaje", txtEmbalaje, cmdEmbalaje);
        row(g, 3, "Descripción", txtDescripEmbalaje);
        // The empty stretching row below the last row pushes the rows to the top of the page.
        g->setRowStretch(4, 1);
        g->setColumnStretch(1, 1);
    }
    SSTab->addTab(peligroso, "Material peligroso");

    // 3: international transport.
    QWidget* intl = page();
    txtFraccionArancelaria = edit("txtFraccionArancelaria",
                                  "Requerido. Para registrar la clave de la fracción arancelaria de la mercancía cuando "
                                  "se trata de un transporte internacional.");
    cmdFraccionArancelaria = keyButton("cmdFraccionArancelaria");
    txtUUIDComercioExt = edit("txtUUIDComercioExt", "Opcional. Para expresar el folio fiscal (UUID) del comprobante de "
                                                    "comercio exterior que se relaciona.");
    {
        QGridLayout* g = grid(intl);
        row(g, 0, "Fracción arancelaria", txtFraccionArancelaria,
            cmdFraccionArancelaria);
        row(g, 1, "UUID ", txtUUIDComercioExt);
        // The customs-document grid spans all three columns and takes the stretching row, so it
        // fills the rest of the page.
        g->addWidget(jgdPedimentos, 2, 0, 1, 3);
        g->setRowStretch(2, 1);
        g->setColumnStretch(1, 1);
    }
    SSTab->addTab(intl, "Transporte Intl.");

    // 4: dimensions.
    QWidget* dims = page();
    cboUnidadDimension = new QComboBox(this);
    cboUnidadDimension->setObjectName("cboUnidadDimension");
    cboUnidadDimension->setEditable(true);
    txtAnchura = edit("txtAnchura", "");
    txtAltura = edit("txtAltura", "");
    txtLongitud = edit("txtLongitud", "");
    {
        QGridLayout* g = grid(dims);
        row(g, 0, "Unidad", cboUnidadDimension, nullptr, Px(1200));
        // Each "cm" label is the box's trailing widget, so it is hidden and shown with its box.
        row(g, 1, "Ancho", txtAnchura, new QLabel("cm", this), Px(1500));
        row(g, 2, "Altura", txtAltura, new QLabel("cm", this), Px(1500));
        row(g, 3, "Largo", txtLongitud, new QLabel("cm", this), Px(1500));
        g->setRowStretch(4, 1);
        // The empty column 3 stretches, so the fixed-width boxes stay packed to the left.
        g->setColumnStretch(3, 1);
    }
    SSTab->addTab(dims, "Dimensiones");

    // 5: weight detail.
    QWidget* detalle = page();
    txtUnidadPesoMerc = edit("txtUnidadPesoMerc", "Requerido. Para registrar la clave de la unidad de medida "
                                                  "estandarizada del peso de los bienes y/o mercancías que se trasladan "
                                                  "en los distintos medios de transporte.");
    cmdUnidadPesoMerc = keyButton("cmdUnidadPesoMerc");
    txtPesoBruto = edit("txtPesoBruto", "Requerido. Para registrar el peso bruto total de los bienes y/o mercancías que "
                                        "se trasladan a través de los diferentes medios de transporte.");
    txtPesoNeto = edit("txtPesoNeto", "Requerido. Para registrar el peso neto total de los bienes y/o mercancías que se "
                                      "trasladan en los distintos medios de transporte.");
    txtNumPiezas = edit("txtNumPiezas", "Opcional. Para registrar el número de piezas de los bienes y/o mercancías que "
                                        "se trasladan en los distintos medios de transporte.");
    {
        QGridLayout* g = grid(detalle);
        // Px(3000) leaves room for a unit key with its button after it.
        row(g, 0, "Unidad peso", txtUnidadPesoMerc, cmdUnidadPesoMerc, Px(3000));
        row(g, 1, "Peso bruto", txtPesoBruto, nullptr, Px(1500));
        row(g, 2, "Peso neto", txtPesoNeto, nullptr, Px(1500));
        row(g, 3, "Num. piezas", txtNumPiezas, nullptr, Px(1500));
        // The SAT takes the detail in sea transport only: said where it is typed.
        auto* note = new QLabel(u("El detalle solo se escribe en el CFDI cuando la carta porte es de transporte "
                                  "marítimo."),
                                detalle);
        note->setObjectName("lblDetalleSoloMaritimo");
        note->setWordWrap(true);
        // The note spans all four columns, so its wrapped text is not held to the width of the
        // caption column.
        g->addWidget(note, 4, 0, 1, 4);
        // This appends to the tips that edit() has just set, so it must come after those boxes are
        // created.
        for (QWidget* box : {static_cast<QWidget*>(txtUnidadPesoMerc), static_cast<QWidget*>(txtPesoBruto),
                             static_cast<QWidget*>(txtPesoNeto), static_cast<QWidget*>(txtNumPiezas)})
            box->setToolTip(box->toolTip() + u(" Solo se escribe en el CFDI en transporte marítimo."));
        g->setRowStretch(5, 1);
        g->setColumnStretch(3, 1);
    }
    SSTab->addTab(detalle, "Detalle");
    return SSTab;
}

// Visibility by index, in the order the tabs were added in buildTabs().
bool frmMercancia::TabVisible(int tab) const { return SSTab->isTabVisible(tab); }

void frmMercancia::showEvent(QShowEvent* e) {
    // load() runs only when CentreOnFirstShow(this, loaded_) returns true.
    if (corvane::CentreOnFirstShow(this, loaded_)) load();
    QDialog::showEvent(e);
}

void frmMercancia::resizeEvent(QResizeEvent* e) {
    // The base class handles the event first, then the icons are placed against the new width.
    QDialog::resizeEvent(e);
    ShowTransportIcons();
}

// The base result is returned, so the box still handles its own focus-out as usual.
bool frmMercancia::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtPesoEnKg && e->type() == QEvent::FocusOut) PesoLostFocus();
    if (watched == txtValorMercancia && e->type() == QEvent::FocusOut) ValorLostFocus();
    return QDialog::eventFilter(watched, e);
}

void frmMercancia::ShowTransportIcons() {
    // Returns at once when the icon labels do not exist yet.
    if (!imgInternacional) return;
    imgInternacional->setVisible(TranspInternac);
    // The match is exact and case-sensitive: any value other than "Entrada" or "Salida" hides both
    // arrows.
    imgInternacionalEntrada->setVisible(TranspInternac && EntradaSalidaMerc == QLatin1String("Entrada"));
    imgInternacionalSalida->setVisible(TranspInternac && EntradaSalidaMerc == QLatin1String("Salida"));
    imgAutotransporte->setVisible(Autotransporte);
    imgMaritimo->setVisible(TransporteMaritimo);
    imgAereo->setVisible(TransporteAereo);
    imgFerroviario->setVisible(TransporteFerroviario);
    // In a row from the right, the rail icon rightmost.
    int x = width() - Px(490);
    for (QLabel* img : {imgFerroviario, imgAereo, imgMaritimo, imgAutotransporte, imgInternacionalSalida,
                        imgInternacionalEntrada, imgInternacional}) {
        // Hidden icons are skipped and take no place, so the shown ones close up without gaps;
        // each keeps its y.
        if (img->isHidden()) continue;
        img->move(x, img->y());
        x -= img->width() + Px(60);
    }
}

}  // namespace transport
