#include "saver/SceneSetUp.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace zarnek {
namespace {

// What the surface thread hands back; shared, so that either side may be the last to let go.
struct SurfaceJob {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    SceneSurfaces surfaces;
    std::exception_ptr error;
};

}  // namespace

std::unique_ptr<Scene> SetUpScene(const SaverSettingsRecord& settings, RunKind kind, const MessageListType& messages,
                                  double W, double H, SurfaceFactory makeSurfaces, UniformSource& rnd,
                                  TickClock& clock, size_t slice, const std::function<bool()>& between) {
    auto scene = std::make_unique<Scene>(settings, kind, messages, W, H, rnd, clock);

    auto job = std::make_shared<SurfaceJob>();
    std::thread([job, make = std::move(makeSurfaces), geometry = scene->Geometry(), run = scene->Settings()] {
        SceneSurfaces made;
        std::exception_ptr error;
        try {
            made = make(geometry, run);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard hold(job->lock);
        job->surfaces = std::move(made);
        job->error = error;
        job->done = true;
        job->finished.notify_one();
    }).detach();
    for (;;) {
        {
            std::unique_lock hold(job->lock);
            if (job->finished.wait_for(hold, std::chrono::milliseconds(2), [&] { return job->done; })) break;
        }
        if (!between()) return nullptr;
    }
    if (job->error) std::rethrow_exception(job->error);
    scene->UseSurfaces(std::move(job->surfaces));

    while (!scene->MakeStreams(slice))
        if (!between()) return nullptr;
    return scene;
}

}  // namespace zarnek
