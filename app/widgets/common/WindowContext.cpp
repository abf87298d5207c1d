/*
 * Builds a window's context and answers its queries through state(): once it is null, host,
 * pictures and admin objects come back null or empty. The static empty lists keep the returned
 * references valid even then.
 */
#include "widgets/common/WindowContext.h"

WindowContext::WindowContext(const std::optional<RunContext>& run, const SharedWindowState& shared,
                             const AdminObjects& admin)
    : m_run(run ? std::make_shared<const RunContext>(*run) : nullptr),
      m_shared(shared),
      m_admin(admin) {}

std::optional<RunContext> WindowContext::run() const {
  // A run context is handed out only while live() holds, so a window never gets one after the
  // owner's objects are gone.
  if (m_run && m_run->live()) return *m_run;
  return std::nullopt;
}

MainWindowHost* WindowContext::host() const {
  const ClockWindowsState* s = state();
  return s ? s->host : nullptr;
}

const QList<QIcon>& WindowContext::img() const {
  static const QList<QIcon> none;
  ClockWindowsState* s = state();
  return s ? s->img() : none;
}

const QList<QIcon>& WindowContext::imgTool() const {
  static const QList<QIcon> none;
  ClockWindowsState* s = state();
  return s ? s->imgTool() : none;
}

AdminObjects WindowContext::admin() const { return state() ? m_admin : AdminObjects{}; }
