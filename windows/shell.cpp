/*
 * Runs the program from QApplication to exit status: the platform is installed before the core
 * starts and is removed only after the core has shut down.
 */
#include "windows/shell.h"

#include <QApplication>
#include <QMessageBox>

#include "core/startup.h"
#include "core/textutil.h"
#include "windows/calcwin.h"
#include "windows/qtplatform.h"

namespace zelvan {

int runwindow(int argc, char** argv, const std::string& folder) {
  QApplication app(argc, argv);
  app.setApplicationName("zelvan");
  qtplatform qp;
  setplatform(&qp);
  std::string err;
  if (!startup(folder, err)) {
    QMessageBox::critical(nullptr, "zelvan", QString::fromStdString(latin1_to_utf8(err)));
    setplatform(nullptr);
    return 1;
  }
  // Declared outside the block so that the calculator window is destroyed before shutdown() runs,
  // while the exit status survives.
  int status;
  {
    calcwin w;
    qp.onredraw = [&w] { w.refresh(); };
    if (instances() > 1) w.move(w.pos() + QPoint(10, 10));
    w.show();
    startup_finish();
    w.refresh();
    status = app.exec();
    qp.onredraw = nullptr;
  }
  shutdown();
  setplatform(nullptr);
  return status;
}

}  // namespace zelvan
