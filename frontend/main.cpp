// Program entry: the command line is the arguments joined by blanks, split
// again the game's own way.
#include <string>

#include "media/application.h"
#include "platform/events.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  InstallQuitSignalHandlers();
  Application* app = new Application();
  if (!app) return 0;
  app->argv = SplitCommandLine(&app->argc, commandLine.c_str());
  app->hInstance = nullptr;
  return app->Main();
}
