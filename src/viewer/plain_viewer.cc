// The plain viewer's maker, for every program but the page: nothing there
// shows the program otherwise than as its text.
#include <memory>

#include "viewer/viewer.h"

namespace planner {

std::unique_ptr<Viewer> make_viewer() {
  return std::make_unique<Viewer>();
}

}  // namespace planner
