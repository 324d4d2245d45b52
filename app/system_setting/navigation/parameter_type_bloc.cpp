#include "app/system_setting/navigation/parameter_type_bloc.h"

namespace molv {

QString toString(ParameterSetType type) {
    switch (type) {
    case ParameterSetType::port: return QStringLiteral("ParameterSetType.port");
    }
    return {};
}

ParameterTypeBloc::ParameterTypeBloc(QObject* parent) : Bloc<ParameterTypeState>(ParameterTypeInitial{}, parent) {
    // The handler exists so that the event kind is part of the component; nothing sends it yet.
    on<ParameterTypeChangeEvent>([](const ParameterTypeChangeEvent&) {});
}

void ParameterTypeBloc::close() {
    closed_ = true;
}

} // namespace molv
