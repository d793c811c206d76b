#ifndef JEXA_EXPORTDIALOG_H
#define JEXA_EXPORTDIALOG_H

// The export dialog's fixed contents: the target directory with a chooser
// button, the number of frames, Ok and Cancel. The export command finds the
// fields by object name ("dirLineEdit", "chooseDirectoryPushButton",
// "numFramesLineEdit"), so those names are an interface.

class QDialog;
class QDialogButtonBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class Ui_ExportDialog {
 public:
  QFrame* frame;
  QVBoxLayout* verticalLayout;
  QHBoxLayout* horizontalLayout;
  QSpacerItem* horizontalSpacer;
  QLabel* label;
  QLineEdit* dirLineEdit;
  QPushButton* chooseDirectoryPushButton;
  QHBoxLayout* horizontalLayout_2;
  QSpacerItem* horizontalSpacer_2;
  QLabel* label_2;
  QLineEdit* numFramesLineEdit;
  QDialogButtonBox* buttonBox;

  // Builds the contents on dialog, once per dialog; Ok accepts, Cancel
  // rejects.
  void setupUi(QDialog* dialog);
  // Sets the title and texts again: an empty directory and "1" frame.
  void retranslateUi(QDialog* dialog);
};

#endif
