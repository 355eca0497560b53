// SPDX-License-Identifier: MIT
// Loads the plugin at PLUGIN_PATH with dlopen, runs it, unloads it, and forks: what the
// library registered for forks calls nothing unloaded. A thread that used a channel of the
// plugin's ends after the unload: what the library runs at a thread's end is still there.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

int main() {
  void* plugin = ::dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
    return 2;
  }
  auto* run = reinterpret_cast<int (*)()>(::dlsym(plugin, "RunPlugin"));
  auto* write = reinterpret_cast<int (*)()>(::dlsym(plugin, "WriteToTheNullDevice"));
  if (run == nullptr || write == nullptr) return 3;
  std::atomic<int> written{-1};
  std::atomic<bool> unloaded{false};
  std::thread user([&] {
    written = write();
    while (!unloaded.load()) std::this_thread::yield();
  });
  while (written.load() < 0) std::this_thread::yield();
  const int status = run();
  if (::dlclose(plugin) != 0) return 4;
  unloaded = true;
  user.join();
  if (written.load() != 0) return 6;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int childStatus = 0;
  if (child < 0 || ::waitpid(child, &childStatus, 0) != child || childStatus != 0) {
    std::fprintf(stderr, "a fork after the plugin was unloaded failed\n");
    return 5;
  }
  return status;
}
