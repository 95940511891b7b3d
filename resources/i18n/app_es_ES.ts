<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>GData</name>
    <message>
        <source>Fail</source>
        <translation>Fallo</translation>
    </message>
</context>
</TS>
