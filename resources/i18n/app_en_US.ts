<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>GData</name>
    <message>
        <source>Fail</source>
        <translation>Fail</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>Please lower the ambient brightness to below 20</source>
        <translation>Please lower the ambient 
brightness to below 20</translation>
    </message>
    <message>
        <source>Please move the cross sign to the center</source>
        <translation>Please move the cross 
sign to the center</translation>
    </message>
</context>
</TS>
