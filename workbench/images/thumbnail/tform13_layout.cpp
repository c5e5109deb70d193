// The controls of the thumbnail window and where they sit.
#include "workbench/images/thumbnail/tform13.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace lumora {

namespace {

// Shared by the panels and the scrolled area, so that no seam shows between them.
const QColor kPanelColour(230, 235, 235);
constexpr int kPanel1Width = 127;
// The frame is centred upwards by half of this, 59 / 2 = 29 pixels in whole numbers.
constexpr int kPanel3Height = 59;

// Gives a widget a plain background. Setting the palette is not enough: a child widget shows its
// parent's background until automatic filling is switched on.
void Fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A number box whose up-down keeps it within its range; a box left empty shows 1.
class NumberBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Qt calls this when editing ends on text that is not an acceptable number. 1 fits whatever
    // the picture, because the range starts at 1 and only its maximum is changed later. Numbers
    // outside the range are left to the box's correction mode.
    void fixup(QString& input) const override {
        if (input.trimmed().isEmpty())
            input = QStringLiteral("1");
    }
};

QPushButton* Button(QWidget* parent, const QIcon& icon, const char* caption, const char* hint) {
    auto* button = new QPushButton(icon, QString::fromLatin1(caption), parent);
    button->setToolTip(QString::fromLatin1(hint));
    // Push buttons in a dialog are automatic defaults, so without this Enter in a number box would
    // also click one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Runs once from the constructor, after services_ is filled, because the buttons take their icons
// from it. Controls are created first, and signals and event filters are connected last: setting
// the ranges below already changes values, and a handler called then would work on a window that
// is half built and has no screenshot.
void TForm13::BuildLayout() {
    setWindowTitle(QStringLiteral("Thumbnail:"));
    setSizeGripEnabled(true);
    setMinimumSize(480, 360);
    resize(696, 480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);

    Panel2 = new QWidget(this);
    Fill(Panel2, kPanelColour);
    auto* panel2Column = new QVBoxLayout(Panel2);
    panel2Column->setContentsMargins(0, 0, 0, 0);
    panel2Column->setSpacing(0);
    ScrollBox1 = new QScrollArea(Panel2);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The content's size is set by FitScrollContent; a resizable content would be sized by the
    // scroll area itself.
    ScrollBox1->setWidgetResizable(false);
    // Created without a parent because setWidget makes the scroll area its owner.
    ScrollContent = new QWidget;
    Fill(ScrollContent, kPanelColour);
    ScrollBox1->setWidget(ScrollContent);
    // The frame is in no layout: PlaceFrame sets its geometry, and that of the preview inside it,
    // by hand.
    Panel4 = new QFrame(ScrollContent);
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // ThumbnailPreviewSize takes two pixels off each dimension and PlaceFrame puts the preview at
    // (1, 1), so both depend on this width of 1.
    Panel4->setLineWidth(1);
    Fill(Panel4, Qt::white);
    Image1 = new QLabel(Panel4);
    // Stretches the picture to the label. With "Original Size" the full picture is two pixels
    // wider and higher than the label, and is squeezed to fit instead of being cut off.
    Image1->setScaledContents(true);
    panel2Column->addWidget(ScrollBox1, 1);

    Panel3 = new QWidget(Panel2);
    Panel3->setFixedHeight(kPanel3Height);
    Fill(Panel3, kPanelColour);
    // The slider and the size text have no layout either; PlaceTrackBar positions them whenever
    // the panel is resized.
    TrackBar1 = new QSlider(Qt::Horizontal, Panel3);
    TrackBar1->setToolTip(QStringLiteral("Thumbnail Size"));
    TrackBar1->setTickPosition(QSlider::TicksAbove);
    TrackBar1->setTickInterval(10);
    // Provisional range up to 800; FormCreate replaces the maximum with the screenshot's width.
    TrackBar1->setRange(1, maxWidth_);
    Label1 = new QLabel(QStringLiteral("x"), Panel3);
    panel2Column->addWidget(Panel3);
    row->addWidget(Panel2, 1);

    Panel1 = new QWidget(this);
    Panel1->setFixedWidth(kPanel1Width);
    auto* buttons = new QVBoxLayout(Panel1);
    buttons->setContentsMargins(8, 10, 8, 8);
    BtnThumb1 = Button(Panel1, services_.openIcon, "    Open    ", "Open Thumbnail with image editor");
    BtnThumb2 = Button(Panel1, services_.copyIcon, "    Copy     ", "Copy to Clipboard");
    BtnThumb3 = Button(Panel1, services_.printIcon, "    Print     ", "Print");
    BtnThumb4 = Button(Panel1, services_.saveIcon, "   Save    ", "Save to File");
    for (QPushButton* button : {BtnThumb1, BtnThumb2, BtnThumb3, BtnThumb4})
        buttons->addWidget(button);
    buttons->addSpacing(12);
    CheckBox1 = new QCheckBox(QStringLiteral("Original Size"), Panel1);
    buttons->addWidget(CheckBox1);
    buttons->addSpacing(8);
    Label2 = new QLabel(QStringLiteral("Width:"), Panel1);
    Edit2 = new NumberBox(Panel1);
    Label3 = new QLabel(QStringLiteral("Height:"), Panel1);
    Edit3 = new NumberBox(Panel1);
    for (QSpinBox* box : {Edit2, Edit3}) {
        // Both boxes hold just 1 until FormCreate raises their maximums to the screenshot's width
        // and height.
        box->setRange(1, 1);
        box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
    for (QWidget* widget : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit2),
                            static_cast<QWidget*>(Label3), static_cast<QWidget*>(Edit3)})
        buttons->addWidget(widget);
    buttons->addStretch(1);
    row->addWidget(Panel1);

    StatusBar1 = new QStatusBar(this);
    // The dialog already has a size grip of its own, switched on above.
    StatusBar1->setSizeGripEnabled(false);
    column->addWidget(StatusBar1);

    PopupMenuThumb = new QMenu(this);
    connect(PopupMenuThumb->addAction(QStringLiteral("Open")), &QAction::triggered, this,
            &TForm13::BtnThumb1Click);
    connect(PopupMenuThumb->addAction(QStringLiteral("Copy to Clipboard")), &QAction::triggered, this,
            &TForm13::BtnThumb2Click);
    connect(PopupMenuThumb->addAction(QStringLiteral("Print")), &QAction::triggered, this,
            &TForm13::BtnThumb3Click);
    connect(PopupMenuThumb->addAction(QStringLiteral("Save to File")), &QAction::triggered, this,
            &TForm13::BtnThumb4Click);
    for (QWidget* target : {static_cast<QWidget*>(ScrollContent), static_cast<QWidget*>(Image1)}) {
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the clicked widget's own coordinates, so each connection
        // captures its widget to map the point to the screen.
        connect(target, &QWidget::customContextMenuRequested, this,
                [this, target](const QPoint& at) { PopupMenuThumb->popup(target->mapToGlobal(at)); });
    }

    connect(BtnThumb1, &QPushButton::clicked, this, &TForm13::BtnThumb1Click);
    connect(BtnThumb2, &QPushButton::clicked, this, &TForm13::BtnThumb2Click);
    connect(BtnThumb3, &QPushButton::clicked, this, &TForm13::BtnThumb3Click);
    connect(BtnThumb4, &QPushButton::clicked, this, &TForm13::BtnThumb4Click);
    // clicked comes from the user's action alone, so setting the check mark from code would not
    // run the handler.
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm13::CheckBox1Click);
    // valueChanged, unlike clicked, also fires when the code sets a value. The three handlers set
    // each other's controls, and updating_ is what keeps them from calling one another in a
    // circle.
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm13::TrackBar1Change);
    connect(Edit2, &QSpinBox::valueChanged, this, &TForm13::Edit2Change);
    connect(Edit3, &QSpinBox::valueChanged, this, &TForm13::Edit3Change);
    // A resize of Panel2 places the frame and the track bar again, one of Panel3 the track bar
    // alone, and one of the viewport refits the scrolled content. The viewport is watched itself
    // because scroll bars can change its size while Panel2 keeps its own.
    for (QObject* watched : {static_cast<QObject*>(Panel2), static_cast<QObject*>(Panel3),
                             static_cast<QObject*>(ScrollBox1->viewport())})
        watched->installEventFilter(this);
}

} // namespace lumora
