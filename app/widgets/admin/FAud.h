// The audit-log viewer: lists VELTA.AUD (date and time, action, user), sorts by a column on
// a header click, and empties the log on Baja. It only reads and deletes; it adds nothing.
#pragma once

#include "widgets/common/ClockWindowsState.h"

#include <QDialog>

class QAction;
class QTreeView;
class FAudModel;

class FAud : public QDialog {
  Q_OBJECT

 public:
  // Lists and empties the audit log of the services it is handed.
  FAud(QWidget* parent, const Services& context);

  QAction* mnuBaja() const { return m_baja; }
  QAction* mnuSalir() const { return m_salir; }
  QTreeView* Lst() const { return m_list; }
  FAudModel* model() const { return m_model; }

 public slots:
  void Baja();
  void Salir();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fill();
  QAction* m_baja;
  QAction* m_salir;
  QTreeView* m_list;
  FAudModel* m_model;
  bool m_columnsSized = false;
  const Services& objects() const { return m_services; }
  Services m_services;
};

// The main window's "Auditoría" command: shows the viewer modally.
void openFAud(QWidget* parent, const Services& context);
