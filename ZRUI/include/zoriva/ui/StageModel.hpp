// The one observable model every surface of the interface draws from. The
// engine writes the snapshot, displays, permission, routes, on-air time and
// notices; the interface owns the rest. Assigning a value equal to the current one
// notifies nobody, so an unchanged snapshot costs no redraw. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/PermissionState.hpp"
#include "zoriva/foundation/RouteStatus.hpp"
#include "zoriva/foundation/StageNotice.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/PreviewFeed.hpp"

namespace zoriva {

class StageModel {
public:
    // The stored value that changed, passed to observers.
    enum class Field : std::uint8_t { snapshot, displays, permission, routes, liveSince, isHUDVisible, notices };

    using Observer = std::function<void(Field)>;
    using ObserverID = std::uint64_t;
    using SendHandler = std::function<void(const UserIntent&)>;

    const StageSnapshot& snapshot() const { return m_snapshot; }
    const std::vector<DisplayDescriptor>& displays() const { return m_displays; }
    PermissionState permission() const { return m_permission; }
    const std::vector<RouteStatus>& routes() const { return m_routes; }
    // Seconds on the media clock when the picture last went on air.
    std::optional<double> liveSince() const { return m_liveSince; }
    bool isHUDVisible() const { return m_isHUDVisible; }
    // In the order the engine raised them, each once.
    const std::vector<StageNotice>& notices() const { return m_notices; }
    PreviewFeed& preview() { return m_preview; }

    void setSnapshot(StageSnapshot snapshot);
    void setDisplays(std::vector<DisplayDescriptor> displays);
    void setPermission(PermissionState permission);
    void setRoutes(std::vector<RouteStatus> routes);
    void setLiveSince(std::optional<double> liveSince);
    void setHUDVisible(bool isVisible);
    void setNotices(std::vector<StageNotice> notices);

    // The number of snapshot tiles that are shared.
    std::size_t sharedCount() const;

    // The only way the interface changes anything: hands `intent` to the
    // engine's handler; without a handler the intent is dropped.
    void send(const UserIntent& intent) const;
    void setSendHandler(SendHandler handler);

    // Observers run in the order they were added, after the value is stored;
    // one may remove itself or others while it runs.
    ObserverID observe(Observer observer);
    void removeObserver(ObserverID id);

private:
    template <typename T>
    void assign(T& stored, T value, Field field);
    void notify(Field field);

    StageSnapshot m_snapshot{};
    std::vector<DisplayDescriptor> m_displays{};
    PermissionState m_permission = PermissionState::unknown;
    std::vector<RouteStatus> m_routes{};
    std::optional<double> m_liveSince{};
    bool m_isHUDVisible = false;
    std::vector<StageNotice> m_notices{};
    PreviewFeed m_preview{};
    SendHandler m_send{};
    std::vector<std::pair<ObserverID, Observer>> m_observers{};
    ObserverID m_nextObserverID = 1;
};

std::ostream& operator<<(std::ostream& out, StageModel::Field field);

}  // namespace zoriva
