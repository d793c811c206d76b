/*
 * Builds the export form in code and wires it to the dialog it is given. setupUi makes the widgets
 * and rows, names them, has retranslateUi fill in the texts, and connects the signals last. The
 * widgets are children of the frame, which is a child of the dialog, so Qt deletes them with it
 * and the pointers kept here must not be used after that.
 */
#include "jexa/exportdialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "jexa/formutil.h"

namespace {

// Looks texts up in the "ExportDialog" translation context; with another context string the
// existing translations would no longer match.
QString tr(const char* text) { return QCoreApplication::translate("ExportDialog", text); }

using formutil::setPolicy;

}  // namespace

void Ui_ExportDialog::setupUi(QDialog* dialog) {
  // A name the caller has already given the dialog is kept.
  if (dialog->objectName().isEmpty()) dialog->setObjectName(QString::fromUtf8("ExportDialog"));
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->resize(357, 129);
  // The main window's dark sheet with narrow buttons and dark line edits.
  dialog->setStyleSheet(formutil::styleSheet(QStringLiteral(":/res/exportdialog.qss")));

  frame = new QFrame(dialog);
  frame->setObjectName(QString::fromUtf8("frame"));
  // The dialog itself gets no layout, so the frame stays at this place when the dialog is resized.
  // It ends at x 347 and y 112, inside the 357 by 129 set above.
  frame->setGeometry(QRect(20, 20, 327, 92));
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  verticalLayout = new QVBoxLayout(frame);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));

  // Made without a parent; addLayout below hands the row to verticalLayout.
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer);
  label = new QLabel(frame);
  label->setObjectName(QString::fromUtf8("label"));
  horizontalLayout->addWidget(label);
  dirLineEdit = new QLineEdit(frame);
  dirLineEdit->setObjectName(QString::fromUtf8("dirLineEdit"));
  setPolicy(dirLineEdit, QSizePolicy::Expanding, QSizePolicy::Fixed);
  dirLineEdit->setMinimumSize(QSize(200, 0));
  horizontalLayout->addWidget(dirLineEdit);
  chooseDirectoryPushButton = new QPushButton(frame);
  chooseDirectoryPushButton->setObjectName(QString::fromUtf8("chooseDirectoryPushButton"));
  setPolicy(chooseDirectoryPushButton, QSizePolicy::Minimum, QSizePolicy::Fixed);
  chooseDirectoryPushButton->setMinimumSize(QSize(21, 0));
  chooseDirectoryPushButton->setFlat(false);
  horizontalLayout->addWidget(chooseDirectoryPushButton);
  verticalLayout->addLayout(horizontalLayout);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
  horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_2->addItem(horizontalSpacer_2);
  label_2 = new QLabel(frame);
  label_2->setObjectName(QString::fromUtf8("label_2"));
  setPolicy(label_2, QSizePolicy::Minimum, QSizePolicy::Preferred);
  horizontalLayout_2->addWidget(label_2);
  numFramesLineEdit = new QLineEdit(frame);
  numFramesLineEdit->setObjectName(QString::fromUtf8("numFramesLineEdit"));
  setPolicy(numFramesLineEdit, QSizePolicy::Minimum, QSizePolicy::Fixed);
  // Caps the width alone; QWIDGETSIZE_MAX leaves the height unlimited.
  numFramesLineEdit->setMaximumSize(QSize(50, QWIDGETSIZE_MAX));
  numFramesLineEdit->setBaseSize(QSize(32, 0));
  // Counts characters, so the largest number that fits is 99999.
  numFramesLineEdit->setMaxLength(5);
  numFramesLineEdit->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
  horizontalLayout_2->addWidget(numFramesLineEdit);
  verticalLayout->addLayout(horizontalLayout_2);

  buttonBox = new QDialogButtonBox(frame);
  buttonBox->setObjectName(QString::fromUtf8("buttonBox"));
  buttonBox->setOrientation(Qt::Horizontal);
  buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
  verticalLayout->addWidget(buttonBox);

  label->setBuddy(dirLineEdit);
  label_2->setBuddy(numFramesLineEdit);

  // Comes before the connections, so the setText calls in it reach no slot that connectSlotsByName
  // hooks up.
  retranslateUi(dialog);

  QObject::connect(buttonBox, SIGNAL(accepted()), dialog, SLOT(accept()));
  QObject::connect(buttonBox, SIGNAL(rejected()), dialog, SLOT(reject()));
  // Matches slots named on_<object name>_<signal> on the dialog with its children, so the children
  // must exist and have their names by now.
  QMetaObject::connectSlotsByName(dialog);
}

// Sets the fields' values as well as the labels, so a later call discards what the user has typed.
void Ui_ExportDialog::retranslateUi(QDialog* dialog) {
  dialog->setWindowTitle(tr("Export"));
  label->setText(tr("Directory: "));
  dirLineEdit->setText(QString());
  chooseDirectoryPushButton->setText(tr("..."));
  label_2->setText(tr("Frames:"));
  numFramesLineEdit->setInputMask(QString());
  numFramesLineEdit->setText(tr("1"));
}
