<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>GData</name>
    <message>
        <source>Fail</source>
        <translation>失败</translation>
    </message>
</context>
</TS>
