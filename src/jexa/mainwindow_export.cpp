// The main window's OBJ frame export: the Export... command and the
// directory chooser of its dialog.

#include "jexa/mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <iostream>
#include <memory>

#include "jexa/exportdialog.h"
#include "jexa/exporter.h"
#include "jexa/jxview.h"
#include "jexa/shellguard.h"

void MainWindow::exportSimulation() {
  if (!mGate.opens(UniverseGate::USER)) return;
  if (!mUniverse) {
    QMessageBox::critical(this, tr("Export"), tr("There is no simulation to export!"));
    return;
  }
  // Stops playback through togglePlay; the export steps the universe itself.
  findChild<QAction*>(QStringLiteral("actionPlay"))->setChecked(false);

  // The dialog lives for this command only; mExportDialog lets the chooser
  // reach its directory field meanwhile.
  std::unique_ptr<QDialog> dialog(new QDialog(this));
  mExportDialog = dialog.get();
  struct Forget {
    QDialog*& dialog;
    ~Forget() { dialog = nullptr; }
  } forget{mExportDialog};
  Ui_ExportDialog form;
  form.setupUi(dialog.get());

  QLineEdit* dirField = dialog->findChild<QLineEdit*>(QStringLiteral("dirLineEdit"));
  dirField->setText(QDir(QCoreApplication::applicationDirPath()).absolutePath() + QStringLiteral("/export"));
  connect(dialog->findChild<QPushButton*>(QStringLiteral("chooseDirectoryPushButton")), &QPushButton::pressed, this,
          &MainWindow::exportSimulationChooseDir);
  QLineEdit* framesField = dialog->findChild<QLineEdit*>(QStringLiteral("numFramesLineEdit"));

  if (dialog->exec() != QDialog::Accepted) return;

  bool isNumber = false;
  const int n = framesField->text().toInt(&isNumber, 10);
  if (!isNumber || n < 1) {
    QMessageBox::critical(this, tr("Export"), tr("Number of frames is invalid or less than 1!"));
    return;
  }
  const QDir dir(dirField->text());
  std::cout << "Saving to: " << QFile::encodeName(dir.absolutePath()).constData() << "\n" << std::flush;

  // What went wrong, shown once the progress dialog is gone: while it lives
  // its timer may show it over a box, and being window-modal it would then
  // take the box's keys and clicks.
  bool failed = false;
  QString failure, detail;
  {
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Abort"), 0, n, dialog.get());
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(true);
    progress.setMinimumDuration(1000);

    Exporter exporter = Exporter::ExportFrameToObj(mUniverse);
    exporter.setDir(dir);

    for (int i = 0;;) {
      progress.setValue(i);
      if (progress.wasCanceled()) break;
      bool written = false;
      shellGuard([&] { written = exporter.run(i, n); });
      if (!written) {
        failed = true;
        failure = exporter.error();
        detail = exporter.detail();
        break;
      }
      // Each frame shows the state before its step.
      if (!mUniverse || !_updateUniverse() || !mUniverse) {
        failed = true;
        failure = tr("The universe imploded, sorry.");
        break;
      }
      if (++i >= n) break;
    }
    progress.setValue(n);
  }
  // The universe has moved on (or is gone) meanwhile.
  mView->update();
  if (failed) {
    QMessageBox box(QMessageBox::Critical, tr("Export"), failure, QMessageBox::Ok, this);
    if (!detail.isEmpty()) box.setDetailedText(detail);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
  }
}

void MainWindow::exportSimulationChooseDir() {
  if (!mExportDialog) return;
  QLineEdit* field = mExportDialog->findChild<QLineEdit*>(QStringLiteral("dirLineEdit"));
  const QString chosen =
      QFileDialog::getExistingDirectory(this, tr("Choose Export Directory"), field->text(),
                                        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (!chosen.isEmpty()) field->setText(QDir(chosen).absolutePath());
}
