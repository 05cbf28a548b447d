/*
 * Creates the object through a delayed call and keeps a reference to it, which onDestroy uses to
 * remove it.
 */
#include "game/ResourceLoaderScript.h"

#include "platform/fields.h"
#include "platform/resources.h"

namespace iw {

void ResourceLoaderScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("resourceName", resourceName);
}

// The string must match the name under which registerGameTypes registers the method.
void ResourceLoaderScript::start() { invoke("loadResource", loadDelay); }

void ResourceLoaderScript::onDestroy() {
    if (instantiatedObject) Object::destroy(instantiatedObject.get());
}

void ResourceLoaderScript::loadResource() {
    instantiatedObject = Object::instantiate(Resources::load(folder + resourceName));
}

} // namespace iw
