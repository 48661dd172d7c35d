#pragma once
/// A template builds an object tree: instantiate(template, parent) makes a root object named after
/// the template and lets the builder add components and children to it. Cheap to copy.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;

class Template {
public:
    using Builder = std::function<void(GameObject& root)>;
    Template() = default;
    Template(std::string name, Builder build)
        : _data(std::make_shared<const Data>(Data{std::move(name), std::move(build)})) {}

    explicit operator bool() const { return static_cast<bool>(_data); }
    const std::string& name() const {
        static const std::string none;
        return _data ? _data->name : none;
    }
    void build(GameObject& root) const {
        if (_data && _data->build) _data->build(root);
    }
    bool operator==(const Template& o) const { return _data == o._data; }

private:
    struct Data {
        std::string name;
        Builder build;
    };
    std::shared_ptr<const Data> _data;
};

}  // namespace engine
