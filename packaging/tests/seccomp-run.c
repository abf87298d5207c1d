/* seccomp-run: runs a command under the system-call settings of a service unit, as systemd
 * would set them, so that a test can show the program works under them without systemd.
 *   seccomp-run [options] -- COMMAND [ARG...]
 *   --allow FILE        allow only the calls named in FILE (one a line); the others fail with
 *                       --errno (SystemCallFilter= with SystemCallErrorNumber=)
 *   --errno N           the error of a refused call (default EPERM)
 *   --families N,N...   socket() only for these address families, else EAFNOSUPPORT
 *                       (RestrictAddressFamilies=)
 *   --deny-write-execute   no memory both writable and executable (MemoryDenyWriteExecute=)
 *   --restrict-namespaces  no new namespace (RestrictNamespaces=yes)
 *   --lock-personality     no personality but the default (LockPersonality=)
 *   --restrict-realtime    no realtime scheduling (RestrictRealtime=)
 *   --restrict-suid-sgid   no set-user-ID or set-group-ID bits (RestrictSUIDSGID=)
 * Only the native architecture's calls pass (SystemCallArchitectures=native: libseccomp's
 * filters kill any other). The caller must have no_new_privs set (setpriv --no-new-privs) or
 * CAP_SYS_ADMIN. Each setting is a filter of its own: the kernel applies the strictest answer. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what, int rc) {
  fprintf(stderr, "seccomp-run: %s: %s\n", what, strerror(rc < 0 ? -rc : rc));
  return 2;
}

static int loadAllowList(const char* file, int error) {
  FILE* f = fopen(file, "r");
  if (!f) return fail(file, errno);
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ERRNO(error));
  char line[128];
  int rc = 0;
  while (rc == 0 && fgets(line, sizeof line, f)) {
    line[strcspn(line, " \t\r\n")] = 0;
    if (!*line) continue;
    int nr = seccomp_syscall_resolve_name(line);
    if (nr == __NR_SCMP_ERROR) continue; /* not a call of this architecture */
    rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, nr, 0);
  }
  fclose(f);
  if (rc == 0) rc = seccomp_load(ctx);
  seccomp_release(ctx);
  return rc == 0 ? 0 : fail("allow-list", rc);
}

/* One filter allowing everything but what the rules add. */
typedef int (*Rules)(scmp_filter_ctx, const void*);
static int loadDenyRules(const char* what, Rules rules, const void* arg) {
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
  int rc = rules(ctx, arg);
  if (rc == 0) rc = seccomp_load(ctx);
  seccomp_release(ctx);
  return rc == 0 ? 0 : fail(what, rc);
}

static int families(scmp_filter_ctx ctx, const void* arg) {
  /* The allowed families, ascending: refuse every gap between them and all above. */
  const int* allowed = arg;
  int rc = 0, below = 0;
  for (int i = 0; rc == 0 && allowed[i] >= 0; ++i) {
    for (int af = below; rc == 0 && af < allowed[i]; ++af)
      rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EAFNOSUPPORT), SCMP_SYS(socket), 1,
                            SCMP_A0(SCMP_CMP_EQ, (scmp_datum_t)af));
    below = allowed[i] + 1;
  }
  if (rc == 0)
    rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EAFNOSUPPORT), SCMP_SYS(socket), 1,
                          SCMP_A0(SCMP_CMP_GE, (scmp_datum_t)below));
  return rc;
}

static int writeExecute(scmp_filter_ctx ctx, const void* arg) {
  (void)arg;
  const scmp_datum_t wx = PROT_WRITE | PROT_EXEC;
  int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(mmap), 1,
                            SCMP_A2(SCMP_CMP_MASKED_EQ, wx, wx));
  if (rc == 0)
    rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(mprotect), 1,
                          SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC));
  if (rc == 0)
    rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(pkey_mprotect), 1,
                          SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC));
  if (rc == 0)
    rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(shmat), 1,
                          SCMP_A2(SCMP_CMP_MASKED_EQ, SHM_EXEC, SHM_EXEC));
  return rc;
}

static int namespaces(scmp_filter_ctx ctx, const void* arg) {
  (void)arg;
  const scmp_datum_t flags[] = {CLONE_NEWNS,  CLONE_NEWUTS, CLONE_NEWIPC,   CLONE_NEWUSER,
                                CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWCGROUP};
  int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(setns), 0);
  /* clone3's flags are behind a pointer: as systemd does, say it is missing, and the C library
   * falls back to clone, whose flags can be read. */
  if (rc == 0) rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
  for (size_t i = 0; rc == 0 && i < sizeof flags / sizeof flags[0]; ++i) {
    rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(unshare), 1,
                          SCMP_A0(SCMP_CMP_MASKED_EQ, flags[i], flags[i]));
    if (rc == 0)
      rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                            SCMP_A0(SCMP_CMP_MASKED_EQ, flags[i], flags[i]));
  }
  return rc;
}

static int personality(scmp_filter_ctx ctx, const void* arg) {
  (void)arg;
  /* PER_LINUX only, as systemd sets it (a query, 0xffffffff, is refused too). */
  return seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(personality), 1,
                          SCMP_A0(SCMP_CMP_NE, 0));
}

static int realtime(scmp_filter_ctx ctx, const void* arg) {
  (void)arg;
  const scmp_datum_t policies[] = {SCHED_FIFO, SCHED_RR, 6 /* SCHED_DEADLINE */};
  int rc = 0;
  for (size_t i = 0; rc == 0 && i < 3; ++i)
    rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(sched_setscheduler), 1,
                          SCMP_A1(SCMP_CMP_EQ, policies[i]));
  return rc;
}

static int setIdBits(scmp_filter_ctx ctx, const void* arg) {
  (void)arg;
  int rc = 0;
  for (scmp_datum_t bit = S_ISUID; rc == 0 && bit >= S_ISGID; bit >>= 1) {
    rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(chmod), 1,
                          SCMP_A1(SCMP_CMP_MASKED_EQ, bit, bit));
    if (rc == 0)
      rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(fchmod), 1,
                            SCMP_A1(SCMP_CMP_MASKED_EQ, bit, bit));
    if (rc == 0)
      rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(fchmodat), 1,
                            SCMP_A2(SCMP_CMP_MASKED_EQ, bit, bit));
    if (rc == 0)
      rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(open), 2,
                            SCMP_A1(SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT),
                            SCMP_A2(SCMP_CMP_MASKED_EQ, bit, bit));
    if (rc == 0)
      rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(openat), 2,
                            SCMP_A2(SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT),
                            SCMP_A3(SCMP_CMP_MASKED_EQ, bit, bit));
    if (rc == 0)
      rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(creat), 1,
                            SCMP_A1(SCMP_CMP_MASKED_EQ, bit, bit));
  }
  return rc;
}

int main(int argc, char** argv) {
  const char* allow = NULL;
  int error = EPERM, wx = 0, ns = 0, pers = 0, rt = 0, suid = 0, haveFamilies = 0;
  int allowed[16];
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    const char* a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : NULL;
    if (!strcmp(a, "--allow") && next) {
      allow = next;
      ++i;
    } else if (!strcmp(a, "--errno") && next) {
      error = atoi(next);
      ++i;
    } else if (!strcmp(a, "--families") && next) {
      int n = 0;
      for (char* s = strdup(next); s && *s && n < 15;) {
        allowed[n++] = (int)strtol(s, &s, 10);
        if (*s == ',') ++s;
      }
      for (int x = 1; x < n; ++x) /* ascending */
        for (int y = x; y > 0 && allowed[y - 1] > allowed[y]; --y) {
          int t = allowed[y];
          allowed[y] = allowed[y - 1];
          allowed[y - 1] = t;
        }
      allowed[n] = -1;
      haveFamilies = 1;
      ++i;
    } else if (!strcmp(a, "--deny-write-execute")) {
      wx = 1;
    } else if (!strcmp(a, "--restrict-namespaces")) {
      ns = 1;
    } else if (!strcmp(a, "--lock-personality")) {
      pers = 1;
    } else if (!strcmp(a, "--restrict-realtime")) {
      rt = 1;
    } else if (!strcmp(a, "--restrict-suid-sgid")) {
      suid = 1;
    } else {
      fprintf(stderr, "seccomp-run: unknown option %s\n", a);
      return 2;
    }
  }
  if (i + 1 >= argc) {
    fprintf(stderr, "usage: seccomp-run [options] -- COMMAND [ARG...]\n");
    return 2;
  }
  /* The filters that refuse by argument first: the allow-list may refuse the calls that load
   * the next filter. */
  if ((haveFamilies && loadDenyRules("address families", families, allowed)) ||
      (wx && loadDenyRules("write-execute", writeExecute, NULL)) ||
      (ns && loadDenyRules("namespaces", namespaces, NULL)) ||
      (pers && loadDenyRules("personality", personality, NULL)) ||
      (rt && loadDenyRules("realtime", realtime, NULL)) ||
      (suid && loadDenyRules("set-id bits", setIdBits, NULL)) ||
      (allow && loadAllowList(allow, error)))
    return 2;
  execvp(argv[i + 1], argv + i + 1);
  return fail(argv[i + 1], errno);
}
