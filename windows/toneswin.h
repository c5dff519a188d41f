// The "Tones" window: the tones store in a grid (number, file, delay),
// edited in place, with "Go", the grid height buttons and "Insert last" and
// "Delete last".
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <cstdint>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;

namespace zelvan {

class qtplatform;

// The visible records of the tones store as rows; every edit is one
// operation on the store.
class tonesmodel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit tonesmodel(qtplatform& qp, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& i, int role) const override;
  bool setData(const QModelIndex& i, const QVariant& v, int role) override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;
  // Reads the store again when it changed (here or in another instance).
  void reload(bool force = false);
  int recordofrow(int row) const;
  int rowofrecord(int rec) const;

 private:
  qtplatform& qp_;
  std::vector<int> recs_;
  std::uint64_t gen_ = 0;
};

class toneswin : public QWidget {
  Q_OBJECT
 public:
  explicit toneswin(qtplatform& qp, QWidget* parent = nullptr);
  ~toneswin() override;
  tonesmodel* model() const { return model_; }
  QTableView* grid() const { return grid_; }

  void gototone();     // "Go"
  void taller();       // "v"
  void shorter();      // "^"
  void insertlast();   // "Insert last"
  void deletelast();   // "Delete last"

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void op(const std::function<void()>& fn);

  qtplatform& qp_;
  tonesmodel* model_;
  QTableView* grid_;
  QLineEdit* goto_;
};

void installtoneswin(qtplatform& qp);
void removetoneswin();
toneswin* toneswindow();

}  // namespace zelvan
