// A grid's view of a store: rows are the store's visible records, columns
// the fields asked for. Nothing is copied: every cell is read from the store
// when the grid paints it, and an edit writes the store at once, as one
// operation, so other instances see it at their next refresh.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvan {

class store;

struct storecolumn {
  std::string field;
  QString caption;
  bool editable = true;
};

class storemodel : public QAbstractTableModel {
  Q_OBJECT
 public:
  storemodel(store& s, std::vector<storecolumn> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Reads the store's shape again when it changed (records added, removed or
  // restructured, here or by another instance); cells repaint either way.
  void refresh();
  // Record number of a row (0 when none) and the row of a record (-1).
  int recordat(int row) const;
  int rowof(int record) const;
  store& target() const { return store_; }

  // A cell's background by record number and column; an invalid colour
  // leaves the column's own.
  std::function<QColor(int record, int column)> cellcolor;
  // A cell's text shown in place of the field's value (nullopt: the value).
  std::function<std::optional<QString>(int record, int column)> celltext;
  // Text and background colours of whole columns (invalid: the grid's own).
  void setcolumncolors(int column, const QColor& fore, const QColor& back);
  // Turns what the user typed into what is stored; nullopt refuses the edit.
  std::function<std::optional<std::string>(int record, const std::string& field, const std::string& typed)> filter;
  // Header captions can be changed after opening.
  void setcaption(int column, const QString& caption);
  // Runs after an edit has been committed (e.g. to redraw the calculator).
  std::function<void(int record, const std::string& field)> edited;
  // Message of the last edit that could not be committed ("" when none).
  QString lasterror;

 private:
  void mapvisible();

  store& store_;
  std::vector<storecolumn> cols_;
  std::vector<int> visible_;  // record numbers of the rows
  std::vector<std::pair<QColor, QColor>> column_colors_;  // fore, back
  std::uint64_t generation_ = 0;
};

}  // namespace zelvan
