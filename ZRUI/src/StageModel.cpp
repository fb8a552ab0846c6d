/*
 * Holds the UI's view of the stage and tells observers which field changed. Each setter stores a
 * new value only when it differs from the old one, then notifies every observer with that field.
 * send forwards user intents to an injected handler. Observers run in registration order under
 * increasing ids and may be removed during a notification.
 */
#include "zoriva/ui/StageModel.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace zoriva {

// An equal value returns without notifying, so setting the same snapshot twice notifies once; the
// value is moved in only after the comparison.
template <typename T>
void StageModel::assign(T& stored, T value, Field field) {
    if (stored == value) return;
    stored = std::move(value);
    notify(field);
}

void StageModel::setSnapshot(StageSnapshot snapshot) {
    assign(m_snapshot, std::move(snapshot), Field::snapshot);
}

void StageModel::setDisplays(std::vector<DisplayDescriptor> displays) {
    assign(m_displays, std::move(displays), Field::displays);
}

void StageModel::setPermission(PermissionState permission) {
    assign(m_permission, permission, Field::permission);
}

void StageModel::setRoutes(std::vector<RouteStatus> routes) {
    assign(m_routes, std::move(routes), Field::routes);
}

void StageModel::setLiveSince(std::optional<double> liveSince) {
    assign(m_liveSince, liveSince, Field::liveSince);
}

void StageModel::setHUDVisible(bool isVisible) {
    assign(m_isHUDVisible, isVisible, Field::isHUDVisible);
}

void StageModel::setNotices(std::vector<StageNotice> notices) {
    assign(m_notices, std::move(notices), Field::notices);
}

// Unlike the menu bar icon's count, a shared tile marked never-share counts here.
std::size_t StageModel::sharedCount() const {
    return static_cast<std::size_t>(std::count_if(m_snapshot.tiles.begin(), m_snapshot.tiles.end(),
                                                  [](const DisplayTile& tile) { return tile.isShared; }));
}

void StageModel::send(const UserIntent& intent) const {
    // With no handler set, the intent is dropped without notice.
    if (m_send) m_send(intent);
}

void StageModel::setSendHandler(SendHandler handler) { m_send = std::move(handler); }

StageModel::ObserverID StageModel::observe(Observer observer) {
    // Ids come from an increasing counter and are not handed out again after removal, so a stale
    // id removes nothing.
    const ObserverID id = m_nextObserverID++;
    m_observers.emplace_back(id, std::move(observer));
    return id;
}

void StageModel::removeObserver(ObserverID id) {
    // Removing an unknown id leaves the list unchanged.
    std::erase_if(m_observers, [id](const auto& entry) { return entry.first == id; });
}

void StageModel::notify(Field field) {
    // A copy, so an observer that removes observers does not disturb the walk;
    // one removed during the walk is not called afterwards.
    const auto observers = m_observers;
    for (const auto& [id, observer] : observers) {
        const bool stillObserving = std::any_of(m_observers.begin(), m_observers.end(),
                                                [id = id](const auto& entry) { return entry.first == id; });
        if (stillObserving) observer(field);
    }
}

std::ostream& operator<<(std::ostream& out, StageModel::Field field) {
    // Names are indexed by Field's value, so their order has to match the enum's order.
    constexpr std::array<std::string_view, 7> names{"snapshot",  "displays",     "permission", "routes",
                                                    "liveSince", "isHUDVisible", "notices"};
    return out << names[static_cast<std::size_t>(field)];
}

}  // namespace zoriva
