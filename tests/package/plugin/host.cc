// SPDX-License-Identifier: MIT
// Loads the plugin at PLUGIN_PATH with dlopen, runs it, unloads it, and forks: what the
// library registered for forks leaves with it, so that the fork calls nothing unloaded.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main() {
  void* plugin = ::dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
    return 2;
  }
  auto* run = reinterpret_cast<int (*)()>(::dlsym(plugin, "RunPlugin"));
  if (run == nullptr) return 3;
  const int status = run();
  if (::dlclose(plugin) != 0) return 4;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int childStatus = 0;
  if (child < 0 || ::waitpid(child, &childStatus, 0) != child || childStatus != 0) {
    std::fprintf(stderr, "a fork after the plugin was unloaded failed\n");
    return 5;
  }
  return status;
}
