#!/usr/bin/env python3
"""Writes the model configuration documents that the console reads from "configAll".

Every assets/config/models/<name>.json (plain, readable JSON) becomes <out>/<name>.dll: the Base64 text
(no line breaks) of the document's compact UTF-8 JSON, member order kept. The sources are checked first,
so that a slip in a hand-edited document fails the build instead of a settings form:
- the document is a JSON object with a ModelList (a list of model entries or one entry);
- every form item record carries all ten device keys and a GUID unique within its list;
- choice values (HashValue) are JSON strings, as printers report them as text.
"""
import base64
import json
import sys
from pathlib import Path

DEVICE_KEYS = ["FunctionType", "KeyID", "KeyLength", "KeyType", "ValID", "KeyScalerType", "KeyScalerParam",
               "KeyEncode", "GetDPIType", "RangeType"]
CONNECT_SECTIONS = ["USBSettingList", "COMSettingList", "NetSettingList", "NetSettingList1", "WiFiSettingList",
                    "BTSettingList"]


def fail(where: str, message: str) -> None:
    sys.exit(f"build_model_configs: {where}: {message}")


def check_record(where: str, record) -> None:
    if not isinstance(record, dict):
        fail(where, "a form item record must be an object")
    missing = [k for k in ["GUID", "ParamName", "LanguageList", "ParamTip"] + DEVICE_KEYS if k not in record]
    if missing:
        fail(where, f"record {record.get('GUID')!r} lacks {missing}")
    if not isinstance(record["KeyID"], int):
        fail(where, f"record {record['GUID']!r}: KeyID must be an integer")
    for choice in record.get("HashList", []):
        if not isinstance(choice.get("HashValue"), str):
            fail(where, f"record {record['GUID']!r}: HashValue {choice.get('HashValue')!r} must be a JSON string")


def check_form_list(where: str, records) -> None:
    if not isinstance(records, list):
        fail(where, "a form list must be a list")
    seen = set()
    for record in records:
        check_record(where, record)
        if record["GUID"] in seen:
            fail(where, f"GUID {record['GUID']!r} is used twice")
        seen.add(record["GUID"])


def check_model(where: str, model) -> None:
    if not isinstance(model, dict) or not isinstance(model.get("ModelName"), str):
        fail(where, "a model entry must be an object with a text ModelName")
    where = f"{where} {model['ModelName']}"
    info = model.get("PrinterInfoConfig", {})
    if "PrinterVersion" in info:
        check_record(f"{where} PrinterVersion", info["PrinterVersion"])
    if "PrinterInfoList" in info:
        check_form_list(f"{where} PrinterInfoList", info["PrinterInfoList"].get("ParamList", []))
    basic = model.get("BasicSettingConfig", {})
    if "BasicSettingList" in basic:
        check_form_list(f"{where} BasicSettingList", basic["BasicSettingList"])
    connect = model.get("ConnectSettingConfig", {})
    for section in CONNECT_SECTIONS:
        if section in connect:
            check_form_list(f"{where} {section}", connect[section].get("ParamList", []))


def build(source: Path, out_dir: Path) -> None:
    try:
        document = json.loads(source.read_text(encoding="utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        fail(str(source), f"not UTF-8 JSON: {e}")
    if not isinstance(document, dict) or "ModelList" not in document:
        fail(str(source), "a document must be a JSON object with a ModelList")
    models = document["ModelList"]
    for model in models if isinstance(models, list) else [models]:
        check_model(source.name, model)
    compact = json.dumps(document, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    encoded = base64.b64encode(compact)
    out = out_dir / (source.stem + ".dll")
    if not out.exists() or out.read_bytes() != encoded:
        out.write_bytes(encoded)


def main() -> None:
    src, out_dir = Path(sys.argv[1]), Path(sys.argv[2])
    out_dir.mkdir(parents=True, exist_ok=True)
    for source in sorted(src.glob("*.json")):
        build(source, out_dir)


if __name__ == "__main__":
    main()
